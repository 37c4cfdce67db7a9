#include "dbf/dbf_writer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tabscope {
namespace {

std::string fit(const std::string& value, std::size_t width, bool right_aligned) {
  if (value.size() >= width) return value.substr(0, width);
  const std::string pad(width - value.size(), ' ');
  return right_aligned ? pad + value : value + pad;
}

void append_records(std::vector<uint8_t>& out, const std::vector<DbfField>& fields,
                    const std::vector<DbfRecord>& records) {
  for (const DbfRecord& record : records) {
    out.push_back(kDbfLiveRecord);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string value = i < record.size() ? record[i] : std::string();
      const std::string cell =
          fit(value, field_width(fields[i]), fields[i].type == 'N' || fields[i].type == 'M');
      out.insert(out.end(), cell.begin(), cell.end());
    }
  }
}

}  // namespace

DbfDate today_dbf_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
  return {static_cast<uint8_t>(local.tm_year), static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday)};
}

std::array<uint8_t, kDbfDescriptorSize> encode_descriptor(const DbfField& field) {
  std::array<uint8_t, kDbfDescriptorSize> d{};
  std::copy_n(field.name.begin(), std::min(field.name.size(), kDbfNameBytes), d.begin());
  d[kDbfTypeAt] = static_cast<uint8_t>(field.type);
  d[kDbfLengthAt] = field.length;
  d[kDbfDecimalsAt] = field.decimals;
  return d;
}

std::vector<uint8_t> encode_dbf(const std::vector<DbfField>& fields,
                                const std::vector<DbfRecord>& records, const DbfOddities& odd) {
  std::vector<uint8_t> out(kDbfPrefixSize, 0);
  std::vector<std::array<uint8_t, kDbfDescriptorSize>> descriptors = odd.raw_descriptors;
  if (descriptors.empty()) {
    for (const DbfField& f : fields) descriptors.push_back(encode_descriptor(f));
  }
  for (const auto& d : descriptors) out.insert(out.end(), d.begin(), d.end());
  if (odd.terminator) out.push_back(*odd.terminator);

  int record_length = 1;
  for (const DbfField& f : fields) record_length += field_width(f);
  const DbfDate date = odd.date.value_or(today_dbf_date());
  const bool has_memo =
      std::any_of(fields.begin(), fields.end(), [](const DbfField& f) { return f.type == 'M'; });
  out[kDbfVersionAt] = odd.version.value_or(has_memo ? kDbfVersionWithMemo : kDbfVersion);
  out[kDbfDateAt] = date.year;
  out[kDbfDateAt + 1] = date.month;
  out[kDbfDateAt + 2] = date.day;
  put_le32(out, kDbfRecordCountAt,
           odd.record_count.value_or(static_cast<uint32_t>(records.size())));
  put_le16(out, kDbfHeaderLengthAt, odd.header_length.value_or(static_cast<uint16_t>(out.size())));
  put_le16(out, kDbfRecordLengthAt,
           odd.record_length.value_or(static_cast<uint16_t>(record_length)));

  append_records(out, fields, records);
  if (odd.end_marker) out.push_back(kDbfFileEnd);
  return out;
}

std::vector<uint8_t> encode_dbt(const std::vector<std::string>& memos,
                                std::vector<uint32_t>* blocks) {
  std::vector<uint8_t> out(kDbtBlockSize, 0);
  if (blocks) blocks->clear();
  for (const std::string& memo : memos) {
    if (blocks) blocks->push_back(static_cast<uint32_t>(out.size() / kDbtBlockSize));
    out.insert(out.end(), memo.begin(), memo.end());
    out.push_back(kDbtMemoEnd);
    out.push_back(kDbtMemoEnd);
    out.resize((out.size() + kDbtBlockSize - 1) / kDbtBlockSize * kDbtBlockSize, 0);
  }
  // Block 0: the next free block, and the version byte of a dBASE III memo file.
  put_le32(out, kDbtNextBlockAt, static_cast<uint32_t>(out.size() / kDbtBlockSize));
  out[kDbtVersionAt] = kDbtVersion;
  return out;
}

Status write_new_file(const std::string& path, std::span<const uint8_t> bytes) {
  OpenedFile file = create_new_file(path, 0644);
  if (!file.status.is_ok()) return file.status;
  Status status = write_all(file.fd.get(), bytes, path);
  if (status.is_ok()) {
    if (const int err = file.fd.close(); err != 0) {
      status = Status::dos(dos_error_from_errno(err), path);
    }
  }
  // Still open (unless close itself failed), the inode cannot be reused meanwhile.
  if (!status.is_ok()) unlink_if_same(path, file.id);
  return status;
}

}  // namespace tabscope
