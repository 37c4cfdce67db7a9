#include "dbf/structure_records.h"

#include <algorithm>

namespace tabscope {

namespace {
// More than any structure table has: one record for each field a header can describe.
constexpr int64_t kReservedRecords = 4096;
}  // namespace

int64_t leading_number(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end && *at == ' ') ++at;
  if (at != end && *at == '+') ++at;
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  // Digit by digit (a structure table's numbers have three), the magnitude kept within
  // what int64_t holds of its sign.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  const char* const digits = at;
  uint64_t value = 0;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, static_cast<uint64_t>(*at - '0'), &value) || value > limit) {
      return 0;
    }
  }
  if (at == digits) return 0;
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

StructureRecord structure_record(int64_t recno, std::string_view name, std::string_view type,
                                 int64_t len, int64_t dec) {
  StructureRecord r;
  r.recno = recno;
  r.field_name.fill(' ');
  std::copy_n(name.data(), std::min(name.size(), kStructureNameWidth), r.field_name.begin());
  // Our text comparison: a type equals a letter when it begins with it, so its first
  // byte is all that anyone compares.
  if (!type.empty()) r.field_type = type.front();
  r.field_len = len;
  r.field_dec = dec;
  return r;
}

std::vector<StructureRecord> structure_records(const TableFile& table) {
  using Place = TableFile::FieldPlace;
  const Place name = table.place_of(table.find_field("FIELD_NAME"));
  const Place type = table.place_of(table.find_field("FIELD_TYPE"));
  const Place len = table.place_of(table.find_field("FIELD_LEN"));
  const Place dec = table.place_of(table.find_field("FIELD_DEC"));
  const int64_t count = table.header().record_count;
  std::vector<StructureRecord> records;
  // A header that claims more records than a structure table can have reserves no more.
  records.reserve(static_cast<std::size_t>(std::min<int64_t>(count, kReservedRecords)));
  for (int64_t recno = 1; recno <= count; ++recno) {
    // The record is read once for its four fields.
    const std::span<const uint8_t> record = table.record_bytes(recno);
    records.push_back(structure_record(recno, TableFile::field_at(record, name),
                                       TableFile::field_at(record, type),
                                       leading_number(TableFile::field_at(record, len)),
                                       leading_number(TableFile::field_at(record, dec))));
  }
  return records;
}

}  // namespace tabscope
