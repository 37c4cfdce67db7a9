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
  FieldLine line{{}, color ? *color : " "};
  line.lineo.reserve(kFieldLineWidth);
  append_number_text(line.lineo, record.recno, 3);
  line.lineo += ' ';
  line.lineo += record.field_name;
  line.lineo += ' ';
  line.lineo += record.field_type;
  line.lineo += "  ";
  append_number_text(line.lineo, record.field_len, 3);
  line.lineo += ' ';
  append_number_text(line.lineo, record.field_dec, 2);
  return line;
}

FieldLine compose(const Tables& tables, const ColorScheme& scheme) {
  if (tables.eof()) return {"", " "};
  return field_line(
      {tables.recno(), tables.field_text("FIELD_NAME"), tables.field_text("FIELD_TYPE"),
       tables.field_number("FIELD_LEN"), tables.field_number("FIELD_DEC")},
      scheme);
}

}  // namespace tabscope
