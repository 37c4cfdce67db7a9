#include "report/compose.h"

#include "base/number_text.h"
#include "base/text.h"

namespace tabscope {

namespace {

// The colour string for a type letter, or nullptr when the type has none of its own.
const ColorString* type_color(const ColorScheme& scheme, const std::string& type) {
  struct Entry {
    const char* letter;
    const ColorString ColorScheme::*color;
  };
  static constexpr Entry kColors[] = {
      {"C", &ColorScheme::c_magenta}, {"D", &ColorScheme::c_green},  {"L", &ColorScheme::c_cyan},
      {"M", &ColorScheme::c_red},     {"N", &ColorScheme::c_yellow},
  };
  for (const Entry& entry : kColors) {
    // Our text comparison: the type equals the letter when it begins with it.
    if (text_equals(type, entry.letter)) return &(scheme.*entry.color);
  }
  return nullptr;
}

}  // namespace

FieldLine field_line(const StructureRecord& record, const ColorScheme& scheme) {
  const ColorString* color = type_color(scheme, record.field_type);
  return {number_text(record.recno, 3) + " " + record.field_name + " " + record.field_type + "  " +
              number_text(record.field_len, 3) + " " + number_text(record.field_dec, 2),
          color ? *color : " "};
}

FieldLine compose(const Tables& tables, const ColorScheme& scheme) {
  if (tables.eof()) return {"", " "};
  return field_line(
      {tables.recno(), tables.field_text("FIELD_NAME"), tables.field_text("FIELD_TYPE"),
       tables.field_number("FIELD_LEN"), tables.field_number("FIELD_DEC")},
      scheme);
}

}  // namespace tabscope
