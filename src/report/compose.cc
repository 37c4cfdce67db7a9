#include "report/compose.h"

#include <cstring>

namespace tabscope {

namespace {

// The colour string for a type letter, or kOtherTypeColor when it has none of its own.
const ColorString& type_color(const ColorScheme& scheme, char type) {
  switch (type) {
    case 'C':
      return scheme.c_magenta;
    case 'D':
      return scheme.c_green;
    case 'L':
      return scheme.c_cyan;
    case 'M':
      return scheme.c_red;
    case 'N':
      return scheme.c_yellow;
    default:
      return kOtherTypeColor;
  }
}

// `value` right-aligned in the `width` bytes at `out`, or `width` asterisks when it
// needs more (its sign included).
void put_number(char* out, int64_t value, int width) {
  char* at = out + width;
  uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && at != out);
  if (value < 0 && rest == 0 && at != out) *--at = '-';
  if (rest != 0 || (value < 0 && at[0] != '-')) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(at - out));
}

// The line's columns: the number, the name, the type letter, the length, the decimals.
constexpr int kNameAt = 4;
constexpr int kTypeAt = 15;
constexpr int kLenAt = 18;
constexpr int kDecAt = 22;

}  // namespace

FieldLine field_line(const StructureRecord& record, const ColorScheme& scheme) {
  FieldLine line;
  line.color = &type_color(scheme, record.field_type);
  line.size = kFieldLineWidth;
  char* const text = line.text.data();
  std::memset(text, ' ', kFieldLineWidth);
  put_number(text, record.recno, 3);
  std::memcpy(text + kNameAt, record.field_name.data(), kStructureNameWidth);
  text[kTypeAt] = record.field_type;
  put_number(text + kLenAt, record.field_len, 3);
  put_number(text + kDecAt, record.field_dec, 2);
  return line;
}

FieldLine compose(std::span<const StructureRecord> records, int64_t recno,
                  const ColorScheme& scheme) {
  if (recno < 1 || recno > static_cast<int64_t>(records.size())) {
    FieldLine none;
    none.color = &kOtherTypeColor;
    return none;
  }
  return field_line(records[static_cast<std::size_t>(recno - 1)], scheme);
}

}  // namespace tabscope
