/*
 * Tests the step from screen attributes to what a terminal can show. style_for maps an attribute
 * byte to colours and flags for a sixteen-colour, eight-colour or monochrome terminal. ColorPairs
 * hands out a limited number of terminal colour pairs: acquire returns a pair number for a
 * foreground and background, and release tells it that a cell no longer shows that pair. FakePairs
 * takes the terminal's place and records each definition, so the tests can see when a pair is
 * reused or defined anew.
 */
#include "screen/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

namespace tabscope {
namespace {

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

// A terminal that records the pairs defined on it.
struct FakePairs {
  std::map<int, std::pair<int, int>> defined;
  // Far above the pair numbers used here, so definitions succeed unless a test lowers it.
  int refuse_from = 1 << 20;
  ColorPairs::Define define() {
    // The callback keeps a pointer to this object, which must outlive the ColorPairs that uses it.
    return [this](int pair, int fg, int bg) {
      if (pair >= refuse_from) return false;
      defined[pair] = {fg, bg};
      return true;
    };
  }
};

TEST(ColorPairs, CombinationsShareAPairAndNeverUsePairZero) {
  FakePairs term;
  ColorPairs pairs(64, term.define());
  const int grey = pairs.acquire(7, 0);
  EXPECT_EQ(grey, 1);
  EXPECT_EQ(pairs.acquire(3, 4), 2);
  EXPECT_EQ(pairs.acquire(7, 0), grey);
  EXPECT_EQ(term.defined.size(), 2u);
  EXPECT_EQ(term.defined[2], std::make_pair(3, 4));
}

TEST(ColorPairs, WhenAllAreTakenAPairNoCellShowsIsDefinedAnew) {
  FakePairs term;
  ColorPairs pairs(4, term.define());  // pairs 1, 2 and 3
  const int a = pairs.acquire(1, 0);
  const int b = pairs.acquire(2, 0);
  const int c = pairs.acquire(3, 0);
  // Only b is now free, so the next new combination has to take its number, 2.
  pairs.release(b);
  const int d = pairs.acquire(4, 0);
  EXPECT_EQ(d, b);
  EXPECT_EQ(term.defined[d], std::make_pair(4, 0));
  // The combination that lost its pair gets one again when it comes back.
  pairs.release(a);
  // Pair 2 now holds 4 on 0, so 2 on 0 needs a new definition and gets pair 1, just released.
  EXPECT_EQ(pairs.acquire(2, 0), a);
  EXPECT_EQ(term.defined[a], std::make_pair(2, 0));
  EXPECT_EQ(term.defined[c], std::make_pair(3, 0));
}

TEST(ColorPairs, WithEveryPairShownTheClosestStandsIn) {
  FakePairs term;
  ColorPairs pairs(3, term.define());
  const int on_blue = pairs.acquire(7, 1);
  pairs.acquire(7, 2);
  // Both pairs are in use and none can be redefined, so the one with the same background is lent
  // out and the terminal gets no new definition.
  EXPECT_EQ(pairs.acquire(3, 1), on_blue);  // same background
  EXPECT_EQ(term.defined.size(), 2u);
  pairs.release_all();
  EXPECT_EQ(pairs.acquire(3, 1), 1);  // after a full redraw the counts start afresh
  EXPECT_EQ(term.defined[1], std::make_pair(3, 1));
}

TEST(ColorPairs, NoMorePairsThanCombinations) {
  FakePairs term;
  // Pair 0 is not handed out, so the capacity is the limit less one, but at most 16 x 16 = 256
  // combinations. A limit of 0 gives 0, not -1.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {4, 3}, {64, 63}, {257, 256}, {65536, 256}};
  for (const auto& [limit, capacity] : cases) {
    EXPECT_EQ(ColorPairs(limit, term.define()).capacity(), capacity) << limit;
  }
  ColorPairs pairs(65536, term.define());
  for (int combo = 0; combo < 256; ++combo)
    EXPECT_EQ(pairs.acquire(combo / 16, combo % 16), combo + 1);
}

TEST(ColorPairs, ATerminalThatRefusesPairsGetsNone) {
  FakePairs term;
  // Refusal starts at the first pair that would be handed out, so acquire falls back to 0.
  term.refuse_from = 1;
  ColorPairs pairs(16, term.define());
  EXPECT_EQ(pairs.acquire(7, 0), 0);
}

}  // namespace
}  // namespace tabscope
