// Opening a table: the one way every table is read, for the screens and for the listing
// alike. The file is opened read-only without blocking and must be a regular file; only
// its header is read; a table with a memo field needs its memo file. The outcome says,
// besides what the screens report, why in plain words.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/posix_file.h"
#include "base/status.h"
#include "dbf/dbf_header.h"

namespace tabscope {

// What opening the table file `name` found. Three outcomes: a table (status ok,
// is_table true, the header and the descriptors set); a file that is not a dBASE III
// table (status ok, is_table false: the screens leave the work area empty); a failure
// (status the DOS error naming the table or its memo file, or "field type"). `reason`
// tells why in the last two cases and is "" in the first. The value owns both
// descriptors.
struct OpenedTable {
  Status status;
  bool is_table = false;
  std::string reason;
  DbfHeader header;
  UniqueFd fd;            // the table, when it is one
  UniqueFd memo_fd;       // its memo file, when a field is M
  std::string memo_name;  // the memo file's name as found, when a field is M
};

// Plain words for the DOS error `code` met opening `path` ("no such file", "permission
// denied", "a directory, not a regular file").
std::string failure_words(int code, const std::string& path);

// The name a table is opened by: `name` with ".DBF" added when its last component has no
// extension (so "" becomes ".DBF").
std::string table_file_name(const std::string& name);

// Opens `name` (already a file name, see table_file_name) as above. Never blocks on a
// FIFO or device, never reads a record.
OpenedTable open_table(const std::string& name);

// Judges a whole table file already in `bytes` as open_table judges the file it opens
// (the same outcomes and reasons), but opens nothing: no descriptors, no memo file.
OpenedTable decode_table(std::span<const uint8_t> bytes);

}  // namespace tabscope
