#include "dbf/structure_records.h"

#include <algorithm>
#include <charconv>

namespace tabscope {

namespace {
// More than any structure table has: one record for each field a header can describe.
constexpr int64_t kReservedRecords = 4096;
}  // namespace

int64_t leading_number(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const std::errc err = std::from_chars(text.data(), text.data() + text.size(), value).ec;
  return err == std::errc() ? value : 0;
}

std::vector<StructureRecord> structure_records(const TableFile& table) {
  const int name = table.find_field("FIELD_NAME");
  const int type = table.find_field("FIELD_TYPE");
  const int len = table.find_field("FIELD_LEN");
  const int dec = table.find_field("FIELD_DEC");
  const int64_t count = table.header().record_count;
  std::vector<StructureRecord> records;
  // A header that claims more records than a structure table can have reserves no more.
  records.reserve(static_cast<std::size_t>(std::min<int64_t>(count, kReservedRecords)));
  for (int64_t recno = 1; recno <= count; ++recno) {
    // The record is read once for its four fields.
    const std::span<const uint8_t> record = table.record_bytes(recno);
    records.push_back({recno, std::string(table.field_in(record, name)),
                       std::string(table.field_in(record, type)),
                       leading_number(table.field_in(record, len)),
                       leading_number(table.field_in(record, dec))});
  }
  return records;
}

}  // namespace tabscope
