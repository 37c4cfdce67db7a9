#include "dbf/scratch_table.h"

#include <algorithm>
#include <charconv>

#include "dbf/dbf_format.h"

namespace tabscope {
const std::vector<DbfField>& structure_fields() {
  static const std::vector<DbfField> fields = {{"FIELD_NAME", 'C', 10, 0},
                                               {"FIELD_TYPE", 'C', 1, 0},
                                               {"FIELD_LEN", 'N', 3, 0},
                                               {"FIELD_DEC", 'N', 3, 0}};
  return fields;
}

namespace {
// A structure record's bytes: the deletion flag, the name, the type, the length, the
// decimals.
constexpr std::size_t kNameWidth = 10;
constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kRecordLength = 1 + kNameWidth + 1 + 2 * kNumberWidth;

// `value` right-aligned in kNumberWidth blank-filled bytes (a longer one keeps its first
// digits, as the writer cuts any value).
void append_number(std::vector<uint8_t>& out, int value) {
  char digits[16];
  const std::size_t size =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (size < kNumberWidth) out.insert(out.end(), kNumberWidth - size, ' ');
  out.insert(out.end(), digits, digits + std::min(size, kNumberWidth));
}

void append_record(std::vector<uint8_t>& out, const DbfField& f) {
  out.push_back(kDbfLiveRecord);
  const std::size_t name = std::min(f.name.size(), kNameWidth);
  out.insert(out.end(), f.name.begin(), f.name.begin() + static_cast<std::ptrdiff_t>(name));
  out.insert(out.end(), kNameWidth - name, ' ');
  out.push_back(static_cast<uint8_t>(f.type));
  append_number(out, f.length);
  append_number(out, f.type == 'C' || f.type == 'N' ? f.decimals : 0);
}
}  // namespace

std::vector<uint8_t> structure_table_bytes(const std::vector<DbfField>& fields) {
  // The header as the writer makes it for no records, then the records in its place.
  std::vector<uint8_t> out = encode_dbf(structure_fields(), {}, today_utc_dbf_date());
  out.pop_back();  // the end marker, which follows the records
  put_le32(out, kDbfRecordCountAt, static_cast<uint32_t>(fields.size()));
  out.reserve(out.size() + fields.size() * kRecordLength + 1);
  for (const DbfField& f : fields) append_record(out, f);
  out.push_back(kDbfFileEnd);
  return out;
}

std::string scratch_candidate(int n) {
  return n == 0 ? "TEMP.DBF" : "TEMP" + std::to_string(n) + ".DBF";
}

Result<ScratchFile> create_scratch_table(const std::vector<DbfField>& fields) {
  const std::vector<uint8_t> bytes = structure_table_bytes(fields);
  Status taken;
  for (int n = 0; n <= kLastScratchNumber; ++n) {
    const std::string name = scratch_candidate(n);
    Result<OpenFile> file = create_new_file(name, kScratchMode);
    if (!file.is_ok() && file.status().dos_code() == kDosFileExists) {
      taken = file.status();
      continue;
    }
    if (!file.is_ok()) return file.status();
    if (Status written = write_all(file->fd.get(), bytes, name); !written.is_ok()) {
      unlink_if_same(name, file->id());  // while still open, so the inode is still ours
      return written;
    }
    return ScratchFile{name, file->id(), std::move(file->fd)};
  }
  return taken;
}

void erase_scratch_table(ScratchFile& made) {
  if (!made.name.empty()) unlink_if_same(made.name, made.id);
  made = ScratchFile{};
}

}  // namespace tabscope
