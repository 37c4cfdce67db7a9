/*
 * Holds the two directions of the code page 437 mapping against each other and against a table
 * written by hand. The table fixes what cp437_to_unicode gives for chosen bytes, and the round
 * trip then shows that unicode_to_cp437 undoes it for the bytes 1 to 255. The last test covers
 * code points that must give no byte.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace tabscope {
namespace {

struct Spot {
  // An int, so that a failure message prints a number; a uint8_t would be streamed as a character.
  int byte;
  char32_t code_point;
};

// The PC's glyphs, written out by hand: the symbols of the control range and 7Fh, and
// spots across the upper half (checked against the cp437 codec of Python).
constexpr Spot kSpots[] = {
    {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x04, U'\u2666'},
    {0x05, U'\u2663'}, {0x06, U'\u2660'}, {0x07, U'\u2022'}, {0x08, U'\u25D8'}, {0x09, U'\u25CB'},
    {0x0A, U'\u25D9'}, {0x0B, U'\u2642'}, {0x0C, U'\u2640'}, {0x0D, U'\u266A'}, {0x0E, U'\u266B'},
    {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x12, U'\u2195'}, {0x13, U'\u203C'},
    {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x16, U'\u25AC'}, {0x17, U'\u21A8'}, {0x18, U'\u2191'},
    {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1C, U'\u221F'}, {0x1D, U'\u2194'},
    {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
    {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x8E, U'\u00C4'}, {0x99, U'\u00D6'},
    {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xA8, U'\u00BF'}, {0xAA, U'\u00AC'},
    {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
    {0xBB, U'\u2557'}, {0xBC, U'\u255D'}, {0xC4, U'\u2500'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'},
    {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'},
    {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
    {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'}, {0xEC, U'\u221E'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
    {0xFB, U'\u221A'}, {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
};

TEST(Cp437, BytesShowTheirPcGlyphs) {
  for (const Spot& g : kSpots) {
    EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(g.byte)), g.code_point)
        << "byte " << std::hex << g.byte;
  }
  // Stops before 7Fh, which is not itself here but the glyph U+2302 of the table.
  for (int b = 0x20; b < 0x7F; ++b) {
    EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b)) << b;
  }
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // Starts at 1 because 0 is the one byte that does not come back as itself; it is checked after
  // the loop.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b)
        << "byte " << std::hex << b;
  }
  // 00h shows as a blank, and a blank is 20h.
  EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(0x00)), 0x20);
}

TEST(Cp437, CodePointsWithoutAPcGlyphHaveNoByte) {
  // The control characters stand here as code points, not as bytes. Byte 07h shows as U+2022, so
  // that glyph leads back to 07h while U+0007 itself has no byte.
  for (char32_t cp :
       {U'\0', U'\a', U'\x1B', U'\x7F', U'\u00E3', U'\u20AC', U'\uFFFD', U'\U0001F600'}) {
    EXPECT_EQ(unicode_to_cp437(cp), std::nullopt) << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

}  // namespace
}  // namespace tabscope
