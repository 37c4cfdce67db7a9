/*
 * Turns a table's field list into a small table of its own, encoded once in memory and then
 * written under the first free scratch name. The descriptor stays open in the returned ScratchFile
 * until erase_scratch_table() gives it up.
 */
#include "dbf/scratch_table.h"

namespace tabscope {
const std::vector<DbfField>& structure_fields() {
  static const std::vector<DbfField> fields = {{"FIELD_NAME", 'C', 10, 0},
                                               {"FIELD_TYPE", 'C', 1, 0},
                                               {"FIELD_LEN", 'N', 3, 0},
                                               {"FIELD_DEC", 'N', 3, 0}};
  return fields;
}

std::vector<DbfRecord> structure_records(const std::vector<DbfField>& fields) {
  std::vector<DbfRecord> records;
  records.reserve(fields.size());
  for (const DbfField& f : fields) {
    // Length and decimals are single bytes, at most 255, so their digits fit the three-byte N
    // fields.
    records.push_back({f.name, std::string(1, f.type), std::to_string(f.length),
                       std::to_string(listed_decimals(f))});
  }
  return records;
}

std::string scratch_candidate(int n) {
  return n == 0 ? "TEMP.DBF" : "TEMP" + std::to_string(n) + ".DBF";
}

ScratchMade create_scratch_table(const std::vector<DbfField>& fields) {
  const std::vector<uint8_t> bytes = encode_dbf(structure_fields(), structure_records(fields));
  ScratchMade made;
  for (int n = 0; n <= kLastScratchNumber; ++n) {
    const std::string name = scratch_candidate(n);
    OpenedFile file = create_new_file(name, kScratchMode);
    made.status = file.status;
    // Only a taken name moves the search on; any other error ends it at once.
    if (made.status.dos_code() == kDosFileExists) continue;
    if (!made.status.is_ok()) return made;
    made.status = write_all(file.fd.get(), bytes, name);
    if (!made.status.is_ok()) {
      unlink_if_same(name, file.id());  // while still open, so the inode is still ours
      return made;
    }
    // Braced initializers run left to right, so the identity is taken before the descriptor is
    // moved out.
    made.scratch = {name, file.id(), std::move(file.fd)};
    return made;
  }
  // Reached when every candidate existed; the status is still that of the last name tried.
  return made;
}

void erase_scratch_table(ScratchFile& made) {
  // Unlinks before the reset drops the descriptor; the emptied name makes a second call harmless.
  if (!made.name.empty()) unlink_if_same(made.name, made.id);
  made = ScratchFile{};
}

}  // namespace tabscope
