#include "tty/terminal_keys.h"

#include <curses.h>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {
KeyRead key(int code) {
  return {KeyRead::kKey, code};
}
}  // namespace

KeyRead decode_special_key(int library_code) {
  if (library_code >= KEY_F(1) && library_code <= KEY_F(63)) {
    return key(kKeyFunction + (library_code - KEY_F0));
  }
  switch (library_code) {
    case KEY_RESIZE:
      return {KeyRead::kResize, 0};
    case KEY_UP:
      return key(kKeyUp);
    case KEY_DOWN:
      return key(kKeyDown);
    case KEY_ENTER:
      return key(kKeyEnter);
    case KEY_LEFT:
      return key(kKeyLeft);
    case KEY_RIGHT:
      return key(kKeyRight);
    case KEY_PPAGE:
    case KEY_A3:
      return key(kKeyPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return key(kKeyPageDown);
    case KEY_HOME:
    case KEY_A1:
      return key(kKeyHome);
    case KEY_END:
    case KEY_C1:
      return key(kKeyEnd);
    case KEY_IC:
      return key(kKeyInsert);
    case KEY_DC:
      return key(kKeyDelete);
    case KEY_BACKSPACE:
      return key(kKeyBackspace);
    default:
      return key(kKeyOther);
  }
}

KeyRead decode_character(char32_t ch, bool utf8) {
  if (ch == U'\n' || ch == U'\r') return key(kKeyEnter);
  if (ch < 0x80) return key(static_cast<int>(ch));
  if (!utf8) return key(kKeyOther);
  const auto byte = unicode_to_cp437(ch);
  return key(byte ? *byte : kKeyOther);
}

KeyRead Utf8Keys::feed(uint8_t byte) {
  const std::optional<char32_t> ch = reader_.feed(byte);
  return ch ? decode_character(*ch, true) : KeyRead{};
}

}  // namespace tabscope
