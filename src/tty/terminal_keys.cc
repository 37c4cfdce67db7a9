#include "tty/terminal_keys.h"

#include <cstdint>
#include <string_view>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {
KeyRead key(int code) {
  return {KeyRead::kKey, code};
}

// A capability's name of up to 8 letters as one number, so that a switch tells the
// names apart in a few comparisons; 0 for a longer name (no key's name is).
constexpr uint64_t packed_name(std::string_view name) {
  if (name.size() > 8) return 0;
  uint64_t packed = 0;
  for (const char c : name) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

constexpr int kFunctionKeys = 63;

// kf1 ... kf63 by the digits after "kf"; kf0 is a key of its own on a few terminals,
// without a code, and so is any other spelling of a number.
int function_key_code(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return kKeyOther;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kKeyOther;
    n = n * 10 + (c - '0');
  }
  return n <= kFunctionKeys ? kKeyFunction + n : kKeyOther;
}
}  // namespace

int special_key_code(std::string_view capability) {
  // The function keys, most of an entry's keys, first.
  if (capability.size() > 2 && capability[0] == 'k' && capability[1] == 'f') {
    return function_key_code(capability.substr(2));
  }
  // The keypad's corners (a1 a3 c1 c3) count as the keys they stand for.
  switch (packed_name(capability)) {
    case packed_name("kcuu1"):
      return kKeyUp;
    case packed_name("kcud1"):
      return kKeyDown;
    case packed_name("kent"):
      return kKeyEnter;
    case packed_name("kcub1"):
      return kKeyLeft;
    case packed_name("kcuf1"):
      return kKeyRight;
    case packed_name("kpp"):
    case packed_name("ka3"):
      return kKeyPageUp;
    case packed_name("knp"):
    case packed_name("kc3"):
      return kKeyPageDown;
    case packed_name("khome"):
    case packed_name("ka1"):
      return kKeyHome;
    case packed_name("kend"):
    case packed_name("kc1"):
      return kKeyEnd;
    case packed_name("kich1"):
      return kKeyInsert;
    case packed_name("kdch1"):
      return kKeyDelete;
    case packed_name("kbs"):
      return kKeyBackspace;
    default:
      return kKeyOther;
  }
}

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
