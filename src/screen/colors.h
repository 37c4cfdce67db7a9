// Colour strings ("BG+/N,N/BG") and the PC text attributes they stand for: reading a
// string into the five screen colour settings, and the attribute byte of a colour pair.
// Pure functions: no screen, no state of their own.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabscope {

// What was read for one colour (one half of a pair): its letters, signs and number.
struct ColorHalf {
  bool empty = true;       // nothing but blanks was read
  int number = -1;         // decimal digits, or -1 when none were given
  uint8_t bits = 0;        // B 1, G 2, R 4 (W gives all three)
  bool intense = false;    // +
  bool blink = false;      // *
  bool inverse = false;    // I
  bool underline = false;  // U
  bool blank = false;      // X
  bool operator==(const ColorHalf&) const = default;
};

struct ColorPair {
  ColorHalf fg;
  ColorHalf bg;
  bool operator==(const ColorPair&) const = default;
};

// The five screen colour settings, in the order a colour string gives them.
struct ColorSettings {
  ColorPair standard;
  ColorPair enhanced;
  ColorHalf border;
  ColorHalf background;
  ColorPair unselected;
  bool operator==(const ColorSettings&) const = default;

  // What the empty colour string gives: W/N, I/N, border N, background N, I/N.
  static ColorSettings start();
};

// Reads one colour from `text` (up to the first ',' or '/'); never fails.
ColorHalf read_color_half(std::string_view text);

// Applies a colour string to `settings`: groups given change their entries, groups not
// given (or blank) leave them; the empty or all-blank string restores the start values.
void read_color_string(std::string_view text, ColorSettings& settings);

// The text attribute byte of a pair; `monochrome` lets U set bit 0.
uint8_t pair_attribute(const ColorPair& pair, bool monochrome);

}  // namespace tabscope
