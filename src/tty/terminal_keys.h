// Key codes: the terminfo key capabilities (which the terminal's key table is named by)
// as the listed keys' codes or codes of 256 and above, and typed characters as their
// code page 437 byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "runtime/keys.h"

namespace tabscope {

// What a byte or a character of the input gives: a key code, or nothing yet (an
// incomplete or broken character).
struct KeyRead {
  enum Kind { kKey, kNothing } kind = kNothing;
  int code = 0;
};

// Turns the bytes of UTF-8 input into keys, one byte at a time, by the strict rules of
// base/utf8.h: a broken sequence (overlong forms and surrogates included) is dropped (it
// is no key) and the byte that broke it is taken afresh.
class Utf8Keys {
 public:
  // kKey once a character is complete, kNothing while one is still incomplete.
  KeyRead feed(uint8_t byte);
  // Forgets an incomplete character (a special key came in between).
  void reset() { reader_.reset(); }

 private:
  Utf8Reader reader_;
};

namespace key_names {
// A capability's name of up to 8 letters as one number, so that a switch tells the
// names apart in a few comparisons; 0 for a longer name (no key's name is).
constexpr uint64_t packed_name(std::string_view name) {
  if (name.size() > 8) return 0;
  uint64_t packed = 0;
  for (const char c : name) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

inline constexpr int kFunctionKeys = 63;

// kf1 ... kf63 by the digits after "kf"; kf0 is a key of its own on a few terminals,
// without a code, and so is any other spelling of a number.
constexpr int function_key_code(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return kKeyOther;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kKeyOther;
    n = n * 10 + (c - '0');
  }
  return n <= kFunctionKeys ? kKeyFunction + n : kKeyOther;
}
}  // namespace key_names

// The code the program gives the special key of terminfo capability `capability`
// ("kcuu1", "kf1"); kKeyOther for a key without a code of its own. A constant
// expression, so that the entry's table of keys is made by the compiler.
constexpr int special_key_code(std::string_view capability) {
  using key_names::packed_name;
  // The function keys, most of an entry's keys, first.
  if (capability.size() > 2 && capability[0] == 'k' && capability[1] == 'f') {
    return key_names::function_key_code(capability.substr(2));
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
// A typed character; `utf8` tells whether the locale is UTF-8 (elsewhere only ASCII is
// known). A character without a code page 437 byte gives kKeyOther, and so does one
// whose byte is a control byte (its glyph typed is no control key).
KeyRead decode_character(char32_t ch, bool utf8);

}  // namespace tabscope
