/*
 * Builds a whole table file in one byte vector. encode_dbf reserves a zeroed prefix, appends the
 * descriptors and their terminator, fills in the prefix once the header's size is known, and only
 * then appends the records and the end marker. Both the record length in the prefix and the cells
 * that append_records writes come from field_width, so the two agree.
 */
#include "dbf/dbf_writer.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace tabscope {
namespace {

std::string fit(const std::string& value, std::size_t width, bool right_aligned) {
  // A cut keeps the front of the value whatever the alignment: "12345" in 3 bytes gives "123".
  if (value.size() >= width) return value.substr(0, width);
  const std::string pad(width - value.size(), ' ');
  return right_aligned ? pad + value : value + pad;
}

void append_records(std::vector<uint8_t>& out, const std::vector<DbfField>& fields,
                    const std::vector<DbfRecord>& records) {
  for (const DbfRecord& record : records) {
    out.push_back(kDbfLiveRecord);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // A record shorter than the field list gives blank cells for the rest; values beyond the
      // last field are not written.
      const std::string value = i < record.size() ? record[i] : std::string();
      const std::string cell =
          fit(value, field_width(fields[i]), fields[i].type == 'N' || fields[i].type == 'M');
      out.insert(out.end(), cell.begin(), cell.end());
    }
  }
}

}  // namespace

int field_width(const DbfField& field) {
  return static_cast<int>(field_size(field.type, field.length, field.decimals));
}

DbfDate today_dbf_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // When the clock or the conversion fails, the date is DbfDate's own default.
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
  // tm_year already counts from 1900 as the file does, so 2024 is stored as 124; tm_mon counts
  // from 0 and needs the 1.
  return {static_cast<uint8_t>(local.tm_year), static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday)};
}

DbfDate today_utc_dbf_date() {
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return {static_cast<uint8_t>(static_cast<int>(day.year()) - kDbfBaseYear),
          static_cast<uint8_t>(static_cast<unsigned>(day.month())),
          static_cast<uint8_t>(static_cast<unsigned>(day.day()))};
}

std::array<uint8_t, kDbfDescriptorSize> encode_descriptor(const DbfField& field) {
  // Zeroed first, so a short name is NUL-filled and the bytes not set below are 0.
  std::array<uint8_t, kDbfDescriptorSize> d{};
  std::copy_n(field.name.begin(), std::min(field.name.size(), kDbfNameBytes), d.begin());
  d[kDbfTypeAt] = static_cast<uint8_t>(field.type);
  d[kDbfLengthAt] = field.length;
  d[kDbfDecimalsAt] = field.decimals;
  return d;
}

std::vector<uint8_t> encode_dbf(const std::vector<DbfField>& fields,
                                const std::vector<DbfRecord>& records, DbfDate date) {
  // Starts at 1 for the deletion flag that leads each record.
  int record_length = 1;
  for (const DbfField& f : fields) record_length += field_width(f);
  std::vector<uint8_t> out;
  // Sized once: the header, the records and the end marker.
  out.reserve(kDbfPrefixSize + fields.size() * kDbfDescriptorSize + 2 +
              records.size() * static_cast<std::size_t>(record_length));
  out.resize(kDbfPrefixSize, 0);
  for (const DbfField& f : fields) {
    const auto d = encode_descriptor(f);
    out.insert(out.end(), d.begin(), d.end());
  }
  out.push_back(kDbfDescriptorEnd);

  out[kDbfVersionAt] = std::ranges::any_of(fields, [](const DbfField& f) { return f.type == 'M'; })
                           ? kDbfVersionWithMemo
                           : kDbfVersion;
  out[kDbfDateAt] = date.year;
  out[kDbfDateAt + 1] = date.month;
  out[kDbfDateAt + 2] = date.day;
  put_le32(out, kDbfRecordCountAt, static_cast<uint32_t>(records.size()));
  // Must be taken here, after the terminator and before any record, because the vector's size is
  // the header length only now: two fields give 32 + 2 x 32 + 1 = 97.
  put_le16(out, kDbfHeaderLengthAt, static_cast<uint16_t>(out.size()));
  put_le16(out, kDbfRecordLengthAt, static_cast<uint16_t>(record_length));

  append_records(out, fields, records);
  out.push_back(kDbfFileEnd);
  return out;
}

}  // namespace tabscope
