#include "dbf/scratch_table.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tabscope {
namespace {

// A read-only descriptor of `name`, if it still is the file `id`; otherwise none (the
// file was replaced at once, and the identity check alone has to do).
UniqueFd hold_open(const std::string& name, FileIdentity id) {
  UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || identity_of(st) != id) return UniqueFd();
  return fd;
}

}  // namespace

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
    const bool has_decimals = f.type == 'C' || f.type == 'N';
    records.push_back({f.name, std::string(1, f.type), std::to_string(f.length),
                       std::to_string(has_decimals ? f.decimals : 0)});
  }
  return records;
}

std::string scratch_candidate(int n) {
  return n == 0 ? "TEMP.DBF" : "TEMP" + std::to_string(n) + ".DBF";
}

Status create_scratch_table(const std::vector<DbfField>& fields, ScratchFile& made) {
  const std::vector<uint8_t> bytes = encode_dbf(structure_fields(), structure_records(fields));
  Status status;
  for (int n = 0; n <= kLastScratchNumber; ++n) {
    const std::string name = scratch_candidate(n);
    FileIdentity id;
    status = write_new_file(name, bytes, &id);
    if (status.dos_code() == kDosFileExists) continue;
    if (!status.is_ok()) return status;
    made.name = name;
    made.id = id;
    made.hold = hold_open(name, id);
    return status;
  }
  return status;
}

void erase_scratch_table(ScratchFile& made) {
  if (!made.name.empty()) unlink_if_same(made.name, made.id);
  made = ScratchFile{};
}

}  // namespace tabscope
