/*
 * Judges a decoded header by its version byte first and then by its field types, and words the
 * refusal. dbase3_status stops at the first field that fails valid_type, and field_type_reason
 * names it through dbase3_name. The cut and the upper-casing of names happen in put_dbase3_name
 * alone.
 */
#include "dbf/dbase3_rule.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/text.h"

namespace tabscope {
namespace {

bool valid_type(uint8_t type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M';
}

// A type byte as the reason shows it: a printable ASCII letter as itself, anything else
// by its value.
std::string type_shown(uint8_t type) {
  // The range takes in digits and signs too, while a blank (20h) falls outside it and is shown by
  // its value.
  if (type > 0x20 && type < 0x7F) return std::string(1, static_cast<char>(type));
  return "byte " + hex_byte(type);
}

std::string field_type_reason(std::size_t number, const TableField& f) {
  const std::string name = cp437_to_utf8(dbase3_name(f));
  return "field " + std::to_string(number) + (name.empty() ? "" : " " + name) + " has type " +
         type_shown(static_cast<uint8_t>(f.type));
}

}  // namespace

std::size_t put_dbase3_name(const TableField& f, char* out) {
  // Caps the copy at the 10 bytes callers give room for; no NUL is written, so the returned length
  // is the only end mark.
  const std::size_t size = std::min(f.stored_name.size(), kDbfNameBytes);
  const std::string_view name(f.stored_name.data(), size);
  for (std::size_t k = 0; k < name.size(); ++k) out[k] = ascii_upper(name[k]);
  return name.size();
}

std::string dbase3_name(const TableField& f) {
  char name[kDbfNameBytes];
  return std::string(name, put_dbase3_name(f, name));
}

Status dbase3_status(const TableHeader& header) {
  // The mask drops bit 7, so 83h passes as 03h.
  if ((header.version & kDbfVersionBits) != kDbfVersion) {
    return Status::database(kNoDbf, "version byte " + hex_byte(header.version));
  }
  const auto bad = std::ranges::find_if(
      header.fields, [](const TableField& f) { return !valid_type(static_cast<uint8_t>(f.type)); });
  if (bad == header.fields.end()) return Status::ok();
  // Fields count from 1 in the reason: index 2 is "field 3".
  return Status::database(kFieldType, field_type_reason(bad - header.fields.begin() + 1, *bad));
}

}  // namespace tabscope
