// The rendering rules of the terminal backend, in process: styles per colour mode, the
// colour pairs as they run out, glyphs outside UTF-8 and typed characters.
#include "screen/palette.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/keys.h"
#include "screen/glyphs.h"
#include "tty/terminal_keys.h"

namespace tabscope {
namespace {

// The low four bits of an attribute are the foreground and the high four the background. Colour
// modes swap the red and blue bits on the way to terminal colours: 1Eh has foreground 14 and
// background 1, which become 11 and 4. With eight colours a bright foreground turns into bold and
// a bright background loses its bright bit, so 9Ch gives 1 on 4 in bold. Mono uses no colours (-1)
// and picks blank, reverse or underline from the attribute.
TEST(TerminalStyle, EachModeRendersAttributesByItsRules) {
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

// A terminal that records the pairs defined on it.
struct FakePairs {
  std::map<int, std::pair<int, int>> defined;
  // Higher than any limit these tests pass, so every pair is accepted unless a test lowers it.
  int refuse_from = 1 << 20;
  // The returned function holds a pointer to this object, so the FakePairs must outlive the
  // ColorPairs that uses it; the tests declare it first for that reason.
  ColorPairs::Define define() {
    return [this](int pair, int fg, int bg) {
      if (pair >= refuse_from) return false;
      defined[pair] = {fg, bg};
      return true;
    };
  }
};

TEST(TerminalPairs, CombinationsShareAPairAndNeverUsePairZero) {
  FakePairs term;
  ColorPairs pairs(64, term.define());
  const int grey = pairs.acquire(7, 0);
  EXPECT_EQ(grey, 1);
  EXPECT_EQ(pairs.acquire(3, 4), 2);
  EXPECT_EQ(pairs.acquire(7, 0), grey);
  // The repeated request for 7 on 0 reused its pair, so only two numbers were ever defined.
  EXPECT_EQ(term.defined.size(), 2u);
  EXPECT_EQ(term.defined[2], std::make_pair(3, 4));
}

TEST(TerminalPairs, WhenAllAreTakenAPairNoCellShowsIsDefinedAnew) {
  FakePairs term;
  ColorPairs pairs(4, term.define());  // pairs 1, 2 and 3
  const int a = pairs.acquire(1, 0);
  const int b = pairs.acquire(2, 0);
  const int c = pairs.acquire(3, 0);
  pairs.release(b);
  // Pairs 1 to 3 are taken and only b has no cell left, so the new combination overwrites b's
  // definition.
  const int d = pairs.acquire(4, 0);
  EXPECT_EQ(d, b);
  EXPECT_EQ(term.defined[d], std::make_pair(4, 0));
  // The combination that lost its pair gets one again when it comes back.
  pairs.release(a);
  EXPECT_EQ(pairs.acquire(2, 0), a);
  EXPECT_EQ(term.defined[a], std::make_pair(2, 0));
  // c was never released, so its colours must survive both redefinitions.
  EXPECT_EQ(term.defined[c], std::make_pair(3, 0));
}

TEST(TerminalPairs, WithEveryPairShownTheClosestStandsIn) {
  FakePairs term;
  ColorPairs pairs(3, term.define());
  const int on_blue = pairs.acquire(7, 1);
  pairs.acquire(7, 2);
  // Pairs 1 and 2 are both in use. Colour 3 on 1 matches the background of pair 1 and nothing of 7
  // on 2, and no pair is redefined for it.
  EXPECT_EQ(pairs.acquire(3, 1), on_blue);  // same background
  EXPECT_EQ(term.defined.size(), 2u);
  pairs.release_all();
  EXPECT_EQ(pairs.acquire(3, 1), 1);  // after a full redraw the counts start afresh
  EXPECT_EQ(term.defined[1], std::make_pair(3, 1));
}

// Capacity is the limit less pair zero, held between 0 and the 256 combinations of 16 foregrounds
// and 16 backgrounds: 64 gives 63, 65536 gives 256.
TEST(TerminalPairs, NoMorePairsThanCombinations) {
  FakePairs term;
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {4, 3}, {64, 63}, {257, 256}, {65536, 256}};
  for (const auto& [limit, capacity] : cases) {
    EXPECT_EQ(ColorPairs(limit, term.define()).capacity(), capacity) << limit;
  }
  ColorPairs pairs(65536, term.define());
  // Each combination is new, so numbers rise by one: combo 18 is 1 on 2 and gets pair 19.
  for (int combo = 0; combo < 256; ++combo)
    EXPECT_EQ(pairs.acquire(combo / 16, combo % 16), combo + 1);
}

TEST(TerminalPairs, ATerminalThatRefusesPairsGetsNone) {
  FakePairs term;
  // Even the first pair is refused, so acquire falls back to pair 0 although the limit leaves
  // room.
  term.refuse_from = 1;
  ColorPairs pairs(16, term.define());
  EXPECT_EQ(pairs.acquire(7, 0), 0);
}

bool always_fits(char32_t) {
  return true;
}
bool never_fits(char32_t) {
  return false;
}

// A true second field means the letter is drawn from the terminal's line-drawing set, where l is a
// corner, q and x are lines and n is a crossing. Outside UTF-8, double and single corners (C9h,
// DAh) share the l, and bytes with neither an ASCII nor a line form become a question mark.
TEST(TerminalGlyphs, GlyphsByLocale) {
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
  // In UTF-8 a glyph that does not fit becomes a question mark, not a line-drawing letter; plain
  // ASCII is kept whatever the check answers.
  EXPECT_EQ(glyph_for(0xC9, true, never_fits), (Glyph{U'?', false}));
  EXPECT_EQ(glyph_for(0x41, true, never_fits), (Glyph{U'A', false}));
}

// Accented letters and signs map to their code page 437 bytes, so é is 82h, but only in UTF-8.
TEST(TerminalKeys, TypedCharactersBecomeTheirCodes) {
  struct Case {
    char32_t ch;
    bool utf8;
    int code;
  } cases[] = {
      {U'\r', true, kKeyEnter}, {U'\n', false, kKeyEnter}, {U'a', false, 'a'},
      {0x1B, true, kKeyEscape}, {0x05, true, kKeyUp},      {U'é', true, 0x82},
      {U'é', false, kKeyOther}, {U'€', true, kKeyOther},   {U'½', true, 0xAB},
  };
  for (const Case& c : cases) {
    const KeyRead read = decode_character(c.ch, c.utf8);
    // A character without a code still counts as a key, reported as kKeyOther.
    EXPECT_EQ(read.kind, KeyRead::kKey);
    EXPECT_EQ(read.code, c.code) << "U+" << std::hex << int(c.ch);
  }
}

}  // namespace
}  // namespace tabscope
