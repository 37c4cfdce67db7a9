// The structure table: one record per field of a table (FIELD_NAME, FIELD_TYPE,
// FIELD_LEN, FIELD_DEC), written as a new dBASE III table under the first free scratch
// name of "TEMP.DBF", "TEMP1.DBF", "TEMP2.DBF" ... in the current directory.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/posix_file.h"
#include "base/status.h"
#include "dbf/dbf_writer.h"
#include "dbf/table_header.h"

namespace tabscope {

// The highest number tried after "TEMP.DBF" before giving up.
inline constexpr int kLastScratchNumber = 9999;

// The four fields of the structure table.
const std::vector<DbfField>& structure_fields();

// The structure table of `fields` (an open table's) as a whole file, as encode_dbf writes
// it with structure_fields(): one record a field, with the name as the screens know it
// (dbase3_name), the type letter, the length byte, and the decimals byte for C and N
// fields (0 for D, L and M); dated today in UTC (no time zone is read for a table shown
// to nobody). Made straight into the bytes, as every table shown makes one.
std::vector<uint8_t> structure_table_bytes(std::span<const TableField> fields);

// The n-th scratch name: "TEMP.DBF" for 0, "TEMP<n>.DBF" after.
std::string scratch_candidate(int n);

// A scratch table this run made, and the descriptor it was written through, which is
// also the only way it is read back: never opened again by name, it cannot be swapped
// for another file in between. While `fd` is open the file's inode cannot be freed and
// given to another file, so `id` keeps telling this file apart from any that later
// takes its name.
struct ScratchFile {
  std::string name;
  FileIdentity id;
  UniqueFd fd;
};

// The mode of a scratch table (less the umask): it holds another table's field names,
// so only its owner may read it.
inline constexpr mode_t kScratchMode = 0600;

// Writes the structure table of `fields` under the first scratch name that does not
// exist (as anything, a symlink included), created new with kScratchMode and kept open
// for reading and writing. On failure nothing is left and the DOS error names the file
// tried.
Result<ScratchFile> create_scratch_table(std::span<const TableField> fields);

// Erases the scratch table if its name still refers to it, then forgets it.
void erase_scratch_table(ScratchFile& made);

}  // namespace tabscope
