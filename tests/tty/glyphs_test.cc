/*
 * Checks which character, and whether from the DEC line-drawing set, stands for a screen byte in
 * UTF-8 and in other locales.
 */
#include "tty/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tabscope {
namespace {

bool always_fits(char32_t) {
  return true;
}
bool never_fits(char32_t) {
  return false;
}

// The DEC set has single lines only, so outside UTF-8 the double corner 0xC9 and the single one
// 0xDA both expect the letter l.
TEST(Glyphs, EachByteByLocale) {
  struct Case {
    uint8_t byte;
    bool utf8;
    Glyph want;
  } cases[] = {
      {0x00, true, {U' ', false}},  {0x41, false, {U'A', false}},     {0x01, true, {U'☺', false}},
      {0x01, false, {U'?', false}}, {0xC9, true, {U'╔', false}},      {0xC9, false, {U'l', true}},
      {0xCD, false, {U'q', true}},  {0xBA, false, {U'x', true}},      {0xC5, false, {U'n', true}},
      {0xDA, false, {U'l', true}},  {0xB2, false, {U'?', false}},     {0xDB, false, {U'?', false}},
      {0x7F, false, {U'?', false}}, {0xFF, true, {U'\u00A0', false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyph_for(c.byte, c.utf8, always_fits), c.want) << "byte " << int(c.byte);
  }
  // The refused box character falls back to a question mark, while ASCII stays.
  EXPECT_EQ(glyph_for(0xC9, true, never_fits), (Glyph{U'?', false}));
  EXPECT_EQ(glyph_for(0x41, true, never_fits), (Glyph{U'A', false}));
}

}  // namespace
}  // namespace tabscope
