/*
 * Registers input fields and edits them in turn, writing each change through to the caller's
 * variable as keys arrive. Registration keeps only a pointer to that variable, and the read drops
 * all fields at its end, however it ended.
 */
#include "runtime/input_field.h"

#include "base/text.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {

bool leaves_field(int key) {
  switch (key) {
    case kKeyEnter:
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyPageUp:
    case kKeyPageDown:
      return true;
    default:
      return false;
  }
}

bool blanks_field(int key) {
  return key == kKeyBackspace || key == kKeyRubout || key == kKeyDelete;
}

bool is_character(int key) {
  return key >= 32 && key <= 255 && key != kKeyRubout;
}

}  // namespace

void InputFields::get(Screen& screen, std::string& value, std::string_view picture, Check check) {
  const Cursor at = screen.cursor();
  Field field{at.row, at.col + 1, &value, picture == "!", std::move(check)};
  screen.put_text(field.row, field.col, value, screen.enhanced_attr());
  fields_.push_back(std::move(field));
}

bool InputFields::edit(Screen& screen, Keyboard& keyboard, Field& field) {
  const std::string on_entry = *field.value;
  std::string text = on_entry;
  // The width is fixed on entry; typing overwrites and never lengthens the text. In a field of
  // width 0 characters are ignored.
  const std::size_t width = text.size();
  std::size_t pos = 0;
  auto show = [&] {
    screen.put_text(field.row, field.col, text, screen.enhanced_attr());
    screen.set_cursor({field.row, field.col + static_cast<int>(pos)});
  };
  show();
  for (;;) {
    const int key = keyboard.wait_key();
    bool leave = false;
    if (key == kKeyEscape) {
      *field.value = on_entry;
      screen.put_text(field.row, field.col, on_entry, screen.enhanced_attr());
      return false;
    } else if (is_character(key) && width > 0) {
      const char c = static_cast<char>(key);
      text[pos] = field.upper ? ascii_upper(c) : c;
      if (++pos >= width) {
        // With width 1 and confirm off, the first character takes pos to 1, which is set back to
        // 0, and the field tries to leave.
        pos = width - 1;
        leave = !confirm_;  // with confirm off the last position leaves the field
      }
    } else if (blanks_field(key)) {
      text.assign(width, ' ');
      pos = 0;
    } else {
      leave = leaves_field(key);
    }
    *field.value = text;
    show();
    if (leave) {
      // The check takes no argument and may look at the caller's variable, so the new text must be
      // stored there first. Escape returns earlier and skips the check.
      if (!field.check || field.check()) return true;
      pos = 0;  // refused: the cursor stays on the field, the next key replaces it
      show();
    }
  }
}

void InputFields::read(Screen& screen, Keyboard& keyboard) {
  for (Field& field : fields_) {
    // Escape also abandons the fields after this one.
    if (!edit(screen, keyboard, field)) break;
  }
  fields_.clear();
}

}  // namespace tabscope
