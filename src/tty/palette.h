// How a PC text attribute looks on a terminal in each colour mode: the terminal's colour
// numbers and the attributes that stand for intensity and the monochrome looks.
#pragma once

#include <cstdint>

namespace tabscope {

enum class ColorMode {
  kSixteen,  // 16 or more colours: every attribute exactly, bit 7 as a bright background
  kEight,    // 8 colours: foreground intensity as bold, bit 7 dropped
  kMono,     // no colours: blank, reverse, underline, normal, intensity as bold
};

// The terminal's rendering of one attribute. Colours are terminal colour numbers; they
// are unused (-1) in monochrome.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blank = false;  // the glyph is not shown (foreground and background both black)
  bool operator==(const CellStyle&) const = default;
};

// The style of `attr` in `mode`: PC colour c becomes terminal colour ANSI[c & 7] + (c & 8).
CellStyle style_for(uint8_t attr, ColorMode mode);

}  // namespace tabscope
