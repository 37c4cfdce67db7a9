// Key codes from what the terminal library reads: the listed keys by their codes, other
// special keys by the codes of 256 and above, characters by their code page 437 byte.
#pragma once

#include <optional>

namespace tabscope {

// What a read from the terminal gives: a key code, a resize to act on, or nothing to
// report (an input that is no key).
struct KeyRead {
  enum Kind { kKey, kResize, kNothing } kind = kNothing;
  int code = 0;
};

// A special key as the terminal library reports it (its KEY_ constant).
KeyRead decode_special_key(int library_code);
// A typed character; `utf8` tells whether the locale is UTF-8 (elsewhere only ASCII is
// known). A character without a code page 437 byte gives kKeyOther.
KeyRead decode_character(char32_t ch, bool utf8);

}  // namespace tabscope
