// How a PC text attribute looks on a terminal in each colour mode: the terminal's colour
// numbers and the attributes that stand for intensity and the monochrome looks. Worked
// out by the compiler, every attribute of every mode.
#pragma once

#include <array>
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
constexpr CellStyle style_for(uint8_t attr, ColorMode mode) {
  // PC colour bits (blue 1, green 2, red 4) in the terminal's order (red 1, green 2, blue 4).
  constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  CellStyle s;
  const int bg = (attr >> 4) & 0x07;
  if (mode == ColorMode::kMono) {
    const int fg = attr & 0x07;
    s.bold = (attr & 0x08) != 0;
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
  const int fg = attr & 0x0F;
  if (mode == ColorMode::kSixteen) {
    s.fg = kAnsi[fg & 7] + (fg & 8);
    s.bg = kAnsi[bg] + ((attr & 0x80) ? 8 : 0);
  } else {
    s.fg = kAnsi[fg & 7];
    s.bg = kAnsi[bg];
    s.bold = (fg & 8) != 0;
  }
  return s;
}

// Every attribute's style in one mode, whether it shows its glyph, whether it is plain
// (colours alone: no bold, underline or reverse), and the lowest attribute of the same
// style (which a cell of either attribute can be drawn as).
struct StyleTable {
  std::array<CellStyle, 256> style{};
  std::array<bool, 256> blank{};
  std::array<bool, 256> plain{};
  std::array<uint8_t, 256> first_alike{};
};

// The table of `mode`, made by the compiler: static, never freed.
const StyleTable& style_table(ColorMode mode);

}  // namespace tabscope
