#include "dbf/scratch_table.h"

#include <algorithm>
#include <cstring>

#include "dbf/dbase3_rule.h"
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

// `value` right-aligned in kNumberWidth blank-filled bytes at `at` (a byte has at most
// three digits); gives the byte after them.
uint8_t* put_number(uint8_t* at, uint8_t value) {
  at[0] = value >= 100 ? static_cast<uint8_t>('0' + value / 100) : ' ';
  at[1] = value >= 10 ? static_cast<uint8_t>('0' + value / 10 % 10) : ' ';
  at[2] = static_cast<uint8_t>('0' + value % 10);
  return at + kNumberWidth;
}

// Writes the record of `f` at `at`; gives the byte after it.
uint8_t* put_record(uint8_t* at, const TableField& f) {
  *at++ = kDbfLiveRecord;
  char name[kNameWidth];
  const std::size_t size = put_dbase3_name(f, name);
  std::memcpy(at, name, size);
  std::memset(at + size, ' ', kNameWidth - size);
  at += kNameWidth;
  *at++ = static_cast<uint8_t>(f.type);
  at = put_number(at, f.length);
  return put_number(at, f.type == 'C' || f.type == 'N' ? f.decimals_byte : 0);
}
}  // namespace

std::vector<uint8_t> structure_table_bytes(std::span<const TableField> fields) {
  // The header as the writer makes it for no records, then the records in its place:
  // sized once and written in place.
  std::vector<uint8_t> out = encode_dbf(structure_fields(), {}, today_utc_dbf_date());
  put_le32(out, kDbfRecordCountAt, static_cast<uint32_t>(fields.size()));
  const std::size_t header = out.size() - 1;  // without the end marker, which follows
  out.resize(header + fields.size() * kRecordLength + 1);
  uint8_t* at = out.data() + header;
  for (const TableField& f : fields) at = put_record(at, f);
  *at = kDbfFileEnd;
  return out;
}

std::string scratch_candidate(int n) {
  return n == 0 ? "TEMP.DBF" : "TEMP" + std::to_string(n) + ".DBF";
}

Result<ScratchFile> create_scratch_table(std::span<const TableField> fields) {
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
  // Unlinks before the reset drops the descriptor; the emptied name makes a second call harmless.
  if (!made.name.empty()) unlink_if_same(made.name, made.id);
  made = ScratchFile{};
}

}  // namespace tabscope
