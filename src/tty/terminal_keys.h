// Key codes: the terminfo key capabilities (which the terminal's key table is named by)
// as the listed keys' codes or codes of 256 and above, and typed characters as their
// code page 437 byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/utf8.h"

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

// The code the program gives the special key of terminfo capability `capability`
// ("kcuu1", "kf1"); kKeyOther for a key without a code of its own.
int special_key_code(std::string_view capability);
// A typed character; `utf8` tells whether the locale is UTF-8 (elsewhere only ASCII is
// known). A character without a code page 437 byte gives kKeyOther, and so does one
// whose byte is a control byte (its glyph typed is no control key).
KeyRead decode_character(char32_t ch, bool utf8);

}  // namespace tabscope
