#include "report/compose.h"

#include "base/number_text.h"

namespace tabscope {

namespace {

// The colour string for a type letter, or nullptr when the type has none of its own.
const std::string* type_color(const Session& session, const std::string& type) {
  struct Entry {
    const char* letter;
    const std::string ColorScheme::*color;
  };
  static constexpr Entry kColors[] = {
      {"C", &ColorScheme::c_magenta}, {"D", &ColorScheme::c_green},  {"L", &ColorScheme::c_cyan},
      {"M", &ColorScheme::c_red},     {"N", &ColorScheme::c_yellow},
  };
  for (const Entry& entry : kColors) {
    // The system's text comparison: the type begins with the letter.
    if (type.starts_with(entry.letter)) return &(session.scheme.*entry.color);
  }
  return nullptr;
}

}  // namespace

void compose(Session& session, std::string& lineo, std::string& fld_col) {
  lineo = " ";
  fld_col = " ";
  const Tables& tables = session.tables;
  if (tables.eof()) {
    lineo.clear();
    return;
  }
  const std::string type = tables.field_text("FIELD_TYPE");
  if (const std::string* color = type_color(session, type)) fld_col = *color;
  lineo = number_text(tables.recno(), 3) + " " + tables.field_text("FIELD_NAME") + " " + type +
          "  " + number_text(tables.field_number("FIELD_LEN"), 3) + " " +
          number_text(tables.field_number("FIELD_DEC"), 2);
}

}  // namespace tabscope
