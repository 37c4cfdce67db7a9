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

// The two figures of the structure summary: the bytes of a record without its memo
// fields (1 for the deletion flag plus the width of every other field, a character
// field's high length byte included) and the lengths of the memo fields.
struct RecordBytes {
  int64_t used = 1;
  int64_t memo = 0;
};
RecordBytes record_bytes(const std::vector<DbfField>& fields);

// The error words of a table that could not be read, as the error report shows them
// after its line number ("DOS error 2, ROADS.DBT", "Database error no dbf"); "" for ok.
std::string error_words(const Status& status);

}  // namespace tabscope
