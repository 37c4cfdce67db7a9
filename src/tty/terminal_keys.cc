#include "tty/terminal_keys.h"

#include <cstdint>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {
KeyRead key(int code) {
  return {KeyRead::kKey, code};
}
}  // namespace

KeyRead decode_character(char32_t ch, bool utf8) {
  if (ch == U'\n' || ch == U'\r') return key(kKeyEnter);
  if (ch < 0x80) return key(static_cast<int>(ch));
  if (!utf8) return key(kKeyOther);
  // A character whose glyph stands for a control byte (U+2190 for ESC) is typed, not a
  // control key: those come only from the control bytes themselves.
  const auto byte = unicode_to_cp437(ch);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return key(kKeyOther);
  return key(*byte);
}

KeyRead Utf8Keys::feed(uint8_t byte) {
  const std::optional<char32_t> ch = reader_.feed(byte);
  return ch ? decode_character(*ch, true) : KeyRead{};
}

}  // namespace tabscope
