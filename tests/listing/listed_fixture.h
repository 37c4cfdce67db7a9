// Listed tables made by hand for the tests of the listing's two forms: one that could be
// read with a given header, one that could not with the report's status and a reason.
#pragma once

#include <string>
#include <utility>

#include "listing/listed_table.h"

namespace tabscope::test {

inline ListedTable readable_table(std::string file, DbfHeader header) {
  ListedTable t{std::move(file), {}};
  t.inspection.header = std::move(header);
  return t;
}

inline ListedTable unreadable_table(std::string file, Status status, std::string reason) {
  ListedTable t{std::move(file), {}};
  t.inspection.status = std::move(status);
  t.inspection.reason = std::move(reason);
  return t;
}

}  // namespace tabscope::test
