// Writing every record of one table in one of the two forms (record_forms.h): the table
// file and its memo file opened here, the records read in large blocks, each decoded
// once and written into one large output buffer, and a line per problem on the error
// stream. Memory stays the same whatever the table's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/folder_index.h"
#include "dbf/table_header.h"
#include "records/record_forms.h"

namespace tabscope {

// The table to write, as surveying it found it.
struct RecordTable {
  std::string name;                     // the table as the listing names it, in the problem lines
  std::string path;                     // the file to open
  const TableHeader* header = nullptr;  // not owned
  std::string encoding;                 // its text's code page, as iconv knows it
  const FolderIndex* folder = nullptr;  // its folder's index, to find its memo file
};

struct RecordOptions {
  RecordForm form = RecordForm::kCsv;
  bool deleted = false;  // deleted records too, with `_deleted`
};

// Writes the records of `table` to `out` and one line per problem to `err` (neither is
// owned): "TABLE: record N, FIELD: TEXT", "TABLE: record N: TEXT" for a record's flag
// byte, "TABLE: TEXT" for the table's own (a missing memo file, whose values are then
// null; a file that ends before its counted records; a failed read, which ends the
// output). Returns the exit status: 0 when nothing was wrong, 1 when a problem was
// reported, the table could not be opened (nothing is then written to `out`) or `out`
// refused a write (reported on `err`).
int write_records(const RecordTable& table, const RecordOptions& options, std::FILE* out,
                  std::FILE* err);

}  // namespace tabscope
