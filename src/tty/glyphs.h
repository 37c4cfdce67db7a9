// What a code page 437 byte is drawn as on the terminal: its Unicode glyph in a UTF-8
// locale; elsewhere ASCII as itself, the frame glyphs from the terminal's line-drawing
// set and anything else as '?'.
#pragma once

#include <cstdint>

namespace tabscope {

struct Glyph {
  char32_t ch = U' ';
  // `ch` names a line-drawing character by its letter in the terminal's alternate set
  // ('l' upper-left corner, 'q' horizontal line, ...), not a character of its own.
  bool line_drawing = false;
  bool operator==(const Glyph&) const = default;
};

// The glyph of `byte`. `utf8` tells whether the locale is UTF-8; `fits` tells whether a
// code point takes exactly one column there (glyphs that do not are shown as '?').
Glyph glyph_for(uint8_t byte, bool utf8, bool (*fits)(char32_t));

}  // namespace tabscope
