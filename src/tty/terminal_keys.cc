#include "tty/terminal_keys.h"

#include <curses.h>

#include <utility>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {
KeyRead key(int code) {
  return {KeyRead::kKey, code};
}

// The library's KEY_ constants of the keys with a code of their own; the keypad's
// corners (A1 A3 C1 C3) count as the keys they stand for.
constexpr std::pair<int, int> kLibraryKeys[] = {
    {KEY_UP, kKeyUp},       {KEY_DOWN, kKeyDown},
    {KEY_ENTER, kKeyEnter}, {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight}, {KEY_PPAGE, kKeyPageUp},
    {KEY_A3, kKeyPageUp},   {KEY_NPAGE, kKeyPageDown},
    {KEY_C3, kKeyPageDown}, {KEY_HOME, kKeyHome},
    {KEY_A1, kKeyHome},     {KEY_END, kKeyEnd},
    {KEY_C1, kKeyEnd},      {KEY_IC, kKeyInsert},
    {KEY_DC, kKeyDelete},   {KEY_BACKSPACE, kKeyBackspace},
};
}  // namespace

int special_key_code(int library_code) {
  if (library_code >= KEY_F(1) && library_code <= KEY_F(63)) {
    return kKeyFunction + (library_code - KEY_F0);
  }
  for (const auto& [library, code] : kLibraryKeys) {
    if (library == library_code) return code;
  }
  return kKeyOther;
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
