/*
 * Reads a table's header under the strict dBASE III rules, on top of the more general table header
 * decoder. The version byte is checked first, then the general decoder does the parsing, and its
 * fields are accepted only if their types are C, N, L, D or M. The small functions around this
 * work out field widths, with memo fields totalled apart from the others.
 */
#include "dbf/dbf_header.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "base/cp437.h"
#include "base/text.h"
#include "dbf/table_header.h"

namespace tabscope {
namespace {

// The name bytes the screens read: at most 10.
std::string strict_name(const TableField& f) {
  return f.stored_name.substr(0, std::min(f.stored_name.size(), kDbfNameBytes));
}

bool valid_type(uint8_t type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M';
}

// The field a descriptor describes, as the screens know it: `name`, its strict_name(),
// with ASCII letters upper-cased.
DbfField strict_field(const TableField& f, std::string_view name) {
  return {ascii_upper(name), f.type, f.length, f.decimals_byte};
}

// A type byte as the reason shows it: a printable ASCII letter as itself, anything else
// by its value.
std::string type_shown(uint8_t type) {
  if (type > 0x20 && type < 0x7F) return std::string(1, static_cast<char>(type));
  return "byte " + hex_byte(type);
}

std::string field_type_reason(std::size_t number, const TableField& f) {
  const std::string name = cp437_to_utf8(ascii_upper(strict_name(f)));
  return "field " + std::to_string(number) + (name.empty() ? "" : " " + name) + " has type " +
         type_shown(static_cast<uint8_t>(f.type));
}

// Why the prefix is no dBASE III prefix, or "" when it may be one: the listing's dialects
// count only from there.
std::string version_reason(std::span<const uint8_t> prefix) {
  // A prefix too short to judge gives no reason here, so the general decoder gets to rule on it.
  if (prefix.size() < kDbfPrefixSize) return "";
  const uint8_t version = prefix[kDbfVersionAt];
  if ((version & kDbfVersionBits) == kDbfVersion) return "";
  return "version byte " + hex_byte(version);
}

}  // namespace

bool is_calendar_day(const DbfDate& date) {
  // The year counts from 1900, so February 29 fails for year 0 (1900 was no leap year) and passes
  // for year 100 (2000).
  return std::chrono::year_month_day{std::chrono::year(kDbfBaseYear + date.year),
                                     std::chrono::month(date.month), std::chrono::day(date.day)}
      .ok();
}

int64_t field_size(char type, int64_t length, int64_t decimals) {
  // A character field's decimals byte is the high byte of its length: length 44 with decimals 1 is
  // 44 + 256 = 300 bytes. For other types the decimals take no room.
  return type == 'C' ? length + 256 * decimals : length;
}

int field_width(const DbfField& field) {
  return static_cast<int>(field_size(field.type, field.length, field.decimals));
}

void RecordBytes::add(char type, int64_t length, int64_t decimals) {
  (type == 'M' ? memo : used) += field_size(type, length, decimals);
}

RecordBytes record_bytes(const std::vector<DbfField>& fields) {
  RecordBytes bytes;
  for (const DbfField& f : fields) bytes.add(f.type, f.length, f.decimals);
  return bytes;
}

int listed_decimals(const DbfField& field) {
  // A character field's decimals are listed as stored, though they are part of its width; the
  // remaining types list 0 whatever their byte holds.
  return field.type == 'C' || field.type == 'N' ? field.decimals : 0;
}

bool has_memo_field(const std::vector<DbfField>& fields) {
  return std::ranges::any_of(fields, [](const DbfField& f) { return f.type == 'M'; });
}

std::size_t dbf_header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  if (!version_reason(prefix).empty()) return 0;
  return table_header_size(prefix, file_size);
}

// Gives the fault for a header already decoded, without a reason text. It tests version before
// types, the order decode_dbf_header keeps, so the two must change together.
HeaderFault strict_fault(const TableHeader& header) {
  if ((header.version & kDbfVersionBits) != kDbfVersion) return HeaderFault::kNotDbase;
  const bool typed = std::ranges::all_of(
      header.fields, [](const TableField& f) { return valid_type(static_cast<uint8_t>(f.type)); });
  return typed ? HeaderFault::kNone : HeaderFault::kFieldType;
}

HeaderDecode decode_dbf_header(std::span<const uint8_t> bytes, uint64_t file_size) {
  HeaderDecode result;
  result.reason = version_reason(bytes);
  // Stays as constructed when the version was refused, and the test below relies on that state
  // being not ok.
  TableHeaderDecode any;
  if (result.reason.empty()) any = decode_table_header(bytes, file_size);
  if (!any.ok) {
    result.fault = HeaderFault::kNotDbase;
    // A version reason stands; the general decoder's reason is taken only when there is none.
    if (result.reason.empty()) result.reason = std::move(any.reason);
    return result;
  }
  const TableHeader& t = any.header;
  DbfHeader& header = result.header;
  header.version = t.version;
  header.last_update = t.last_update;
  header.record_count = t.record_count;
  header.header_length = t.header_length;
  header.record_length = t.record_length;
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    if (!valid_type(static_cast<uint8_t>(t.fields[i].type))) {
      // The first bad type ends the decoding, and the fields before it stay in the header, so a
      // caller has to look at the fault before using them. Fields are numbered from 1 in the
      // reason.
      result.fault = HeaderFault::kFieldType;
      result.reason = field_type_reason(i + 1, t.fields[i]);
      return result;
    }
    // The two lists grow together, so an index means the same field in both: this one keeps the
    // name's case, and the field made from it gets the upper-cased name.
    header.stored_names.push_back(strict_name(t.fields[i]));
    header.fields.push_back(strict_field(t.fields[i], header.stored_names.back()));
  }
  return result;
}

}  // namespace tabscope
