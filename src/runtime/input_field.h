// GET and READ: input fields registered at the cursor and edited from the keyboard, as
// the reply prompt needs them. There is no status line: nothing is written on row 0.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/keyboard.h"
#include "screen/screen.h"

namespace tabscope {

class InputFields {
 public:
  using Check = std::function<bool()>;

  // Registers a field for `value` one column right of the cursor, as wide as its text,
  // and shows it in the enhanced colour. Picture "!" makes typed letters upper case.
  // `value` must outlive the field (until clear() or the end of read()).
  void get(Screen& screen, std::string& value, std::string_view picture, Check check);

  // Edits the registered fields in order. A field is left by typing its last position,
  // by Enter or by a key that moves out of it, and only when its check is true; Escape
  // ends at once, giving the field's value back as it was when the field was entered.
  void read(Screen& screen, Keyboard& keyboard);

  // SET CONFIRM: with confirm on (the start value), typing the last position of a field
  // does not leave it; Enter or a moving key must follow.
  void set_confirm(bool on) { confirm_ = on; }

  // CLEAR GETS: drops every registered field.
  void clear() { fields_.clear(); }
  std::size_t size() const { return fields_.size(); }

 private:
  struct Field {
    int row;
    int col;
    std::string* value;
    bool upper;
    Check check;
  };
  // Edits one field; returns false when Escape ended the whole read.
  bool edit(Screen& screen, Keyboard& keyboard, Field& field);

  std::vector<Field> fields_;
  bool confirm_ = true;
};

}  // namespace tabscope
