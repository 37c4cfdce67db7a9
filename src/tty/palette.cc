/*
 * Splits a PC text attribute into foreground and background bits and maps them to terminal colours
 * through a table, or to monochrome looks by case.
 */
#include "tty/palette.h"

#include <array>

namespace tabscope {

namespace {
// PC colour bits (blue 1, green 2, red 4) in the terminal's order (red 1, green 2, blue 4).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle mono_style(uint8_t attr) {
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  CellStyle s;
  s.bold = (attr & 0x08) != 0;
  // Intensity is dropped with the glyph, so 0x00, 0x08, 0x80 and 0x88 share one style.
  if (fg == 0 && bg == 0) {
    s.blank = true;
    s.bold = false;
  } else if (fg == 0 && bg == 7) {
    s.reverse = true;
  } else if (fg == 1) {
    s.underline = true;
  }
  return s;
}
}  // namespace

CellStyle style_for(uint8_t attr, ColorMode mode) {
  if (mode == ColorMode::kMono) return mono_style(attr);
  CellStyle s;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (mode == ColorMode::kSixteen) {
    // Attribute 0x9E gives fg 3 + 8 = 11 and bg 4 + 8 = 12.
    s.fg = kAnsi[fg & 7] + (fg & 8);
    s.bg = kAnsi[bg] + ((attr & 0x80) ? 8 : 0);
  } else {
    s.fg = kAnsi[fg & 7];
    s.bg = kAnsi[bg];
    s.bold = (fg & 8) != 0;
  }
  return s;
}

}  // namespace tabscope
