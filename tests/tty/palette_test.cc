#include "tty/palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tabscope {
namespace {

// DOS and ANSI swap the red and blue bits. In 0x9C the foreground 12 is 8 plus red 4 and becomes 8
// + 1 = 9, and the background 9 is 8 plus blue 1 and becomes 8 + 4 = 12. With eight colours the
// same byte gives 1 on 4, and bold stands in for the bright foreground.
TEST(Palette, EachModeRendersAttributesByItsRules) {
  struct Case {
    uint8_t attr;
    ColorMode mode;
    CellStyle want;
  } cases[] = {
      // fg, bg, bold, underline, reverse, blank
      {0x07, ColorMode::kSixteen, {7, 0, false, false, false, false}},
      {0x1E, ColorMode::kSixteen, {11, 4, false, false, false, false}},  // yellow on blue
      {0x30, ColorMode::kSixteen, {0, 6, false, false, false, false}},
      {0x9C, ColorMode::kSixteen, {9, 12, false, false, false, false}},  // bright background
      {0xF0, ColorMode::kSixteen, {0, 15, false, false, false, false}},
      {0x0B, ColorMode::kEight, {6, 0, true, false, false, false}},
      {0x9C, ColorMode::kEight, {1, 4, true, false, false, false}},  // blink dropped
      {0x00, ColorMode::kMono, {-1, -1, false, false, false, true}},
      {0x88, ColorMode::kMono, {-1, -1, false, false, false, true}},
      {0x70, ColorMode::kMono, {-1, -1, false, false, true, false}},
      {0xF8, ColorMode::kMono, {-1, -1, true, false, true, false}},
      {0x01, ColorMode::kMono, {-1, -1, false, true, false, false}},
      {0x79, ColorMode::kMono, {-1, -1, true, true, false, false}},
      {0x07, ColorMode::kMono, {-1, -1, false, false, false, false}},
      {0x0F, ColorMode::kMono, {-1, -1, true, false, false, false}},
      {0x17, ColorMode::kMono, {-1, -1, false, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(style_for(c.attr, c.mode), c.want) << "attr " << int(c.attr);
  }
}

// The compiler's table of each mode says of every attribute what its style says: whether
// it hides its glyph, whether it is plain, and the lowest attribute of the same style.
TEST(Palette, TheTablesAgreeWithTheStyles) {
  for (const ColorMode mode : {ColorMode::kSixteen, ColorMode::kEight, ColorMode::kMono}) {
    const StyleTable& table = style_table(mode);
    for (int a = 0; a < 256; ++a) {
      const CellStyle s = style_for(static_cast<uint8_t>(a), mode);
      EXPECT_EQ(table.style[a], s) << a;
      EXPECT_EQ(table.blank[a], s.blank) << a;
      EXPECT_EQ(table.plain[a], !s.bold && !s.underline && !s.reverse) << a;
      int first = 0;
      while (!(style_for(static_cast<uint8_t>(first), mode) == s)) ++first;
      EXPECT_EQ(table.first_alike[a], first) << a;
    }
  }
}

}  // namespace
}  // namespace tabscope
