// One table of the listing for scripts, as both of its forms show it: the name it was
// listed by, what inspecting it found, and the figures and words drawn from that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "dbf/dbf_header.h"
#include "dbf/table_open.h"

namespace tabscope {

// One table of the listing: its name as given or found, and what inspecting it found.
struct ListedTable {
  std::string file;
  TableInspection inspection;
};

// The error words of a table that could not be read, as the error report shows them
// after its line number ("DOS error 2, ROADS.DBT", "Database error no dbf"); "" for ok.
std::string error_words(const Status& status);

}  // namespace tabscope
