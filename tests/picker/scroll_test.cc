/*
 * Checks the picker's scroll routine and its reading of colour strings. The first two tests feed
 * strings to scroll_fill_attr and scroll_color_slots; the others scroll a patterned screen and
 * compare its cells with a copy taken before the call. Since neighbouring cells differ, a row or
 * column moved to the wrong place shows up.
 */
#include "picker/scroll.h"

#include <gtest/gtest.h>

#include <string>

namespace tabscope {
namespace {

using Slots = std::array<uint8_t, 5>;

// The expected attribute is the second colour in the string, shifted into the background bits and
// cut to eight: GR+ is 14 and gives 0xE0, while W* loses its blink bit and gives 0x70.
TEST(ScrollColors, FillAttributes) {
  const struct {
    const char* color;
    uint8_t fill;
  } cases[] = {
      {"W/B", 0x10},     {"W/B+", 0x90},       {"N/W", 0x70},        {"W/N", 0x00},
      {"W/N,N/W", 0x00}, {"BG+/N,N/BG", 0x00}, {"N/BG,BG+/N", 0x30}, {"w/b", 0x10},
      {"N/GR+", 0xE0},   {"N/BR", 0x50},       {"N/RB", 0x10},       {"N/+W", 0x70},
      {"N/W*", 0x70},    {"N/U", 0x70},        {"N/I", 0x00},        {"I/N", 0x00},
      {"", 0x00},        {"N", 0x00},          {"N/5", 0x50},        {"N/8", 0x00},
      {"N/bg", 0x30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scroll_fill_attr(c.color), c.fill) << '"' << c.color << '"';
  }
}

// Slash and comma both end a slot, empty slots count, and whatever follows the fifth is dropped,
// as R is in the last case. Within a slot a later colour letter replaces an earlier one unless the
// two form a known pair: BR+ is 5 + 8 = 13, but RB+ ends as B, 1 + 8 = 9.
TEST(ScrollColors, SlotsByItsOwnRules) {
  const struct {
    const char* color;
    Slots slots;
  } cases[] = {
      {"RB+/N", {9, 0, 0, 0, 0}},         {"BR+/N", {13, 0, 0, 0, 0}},
      {"+W/N", {7, 0, 0, 0, 0}},          {"W+*/B", {0x8F, 1, 0, 0, 0}},
      {"GR+/N,N/BG", {14, 0, 0, 3, 0}},   {"gR,Bg,bR,G,B", {6, 3, 5, 2, 1}},
      {"1/2/3/4/5/6/7", {1, 2, 3, 4, 5}}, {"W/N W", {7, 7, 0, 0, 0}},
      {"U/u", {0x17, 0, 0, 0, 0}},        {"Nix98/X", {0, 0, 0, 0, 0}},
      {"W, ,,,/R", {7, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scroll_color_slots(c.color), c.slots) << '"' << c.color << '"';
  }
}

// A screen whose every cell differs from its neighbours, in a colour of its own.
Screen patterned() {
  Screen s;
  s.set_color("GR+/B");
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    // The characters run from '!' to 'z', so no patterned cell can pass for a blanked one.
    for (int c = 0; c < kCols; ++c) line.push_back(static_cast<char>('!' + (r * 7 + c) % 90));
    s.say(r, 0, line);
  }
  s.set_cursor({3, 4});
  return s;
}

bool in_window(int r, int c) {
  return r >= 6 && r <= 19 && c >= 31 && c <= 49;
}

// Direction 0 moves the text up and frees row 19; direction 1 moves it down and frees row 6.
TEST(Scroll, MovesTheWindowAndBlanksTheFreedLine) {
  for (const int direction : {0, 1}) {
    Screen s = patterned();
    const Screen before = s;
    scroll(s, 6, 31, 19, 49, 1, direction, "BG+/N,N/BG");
    const int freed = direction == 0 ? 19 : 6;
    const int shift = direction == 0 ? 1 : -1;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        Cell want = before.cell(r, c);
        if (in_window(r, c)) want = r == freed ? Cell{' ', 0x00} : before.cell(r + shift, c);
        ASSERT_EQ(s.cell(r, c), want) << "direction " << direction << " at " << r << "," << c;
      }
    }
    EXPECT_EQ(s.cursor(), before.cursor());
    EXPECT_EQ(s.colors(), before.colors());
  }
}

// The window has 14 rows, so a count of 14 already leaves none to keep.
TEST(Scroll, CountsOutsideTheWindowBlankItWhole) {
  for (const int lines : {0, 14, 15, 200, -1}) {
    Screen s = patterned();
    const Screen before = s;
    scroll(s, 6, 31, 19, 49, lines, 0, "W/B");
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const Cell want = in_window(r, c) ? Cell{' ', 0x10} : before.cell(r, c);
        ASSERT_EQ(s.cell(r, c), want) << "lines " << lines << " at " << r << "," << c;
      }
    }
  }
}

// Row 22 lands on row 24, and rows 22 and 23 are freed. Row 21 lies just outside and must stay.
TEST(Scroll, MovesSeveralLinesAtTheScreensEdges) {
  Screen s = patterned();
  const Screen before = s;
  scroll(s, 22, 0, 24, 79, 2, 1, "N/W");
  for (int c = 0; c < kCols; ++c) {
    EXPECT_EQ(s.cell(24, c), before.cell(22, c));
    EXPECT_EQ(s.cell(22, c), (Cell{' ', 0x70}));
    EXPECT_EQ(s.cell(23, c), (Cell{' ', 0x70}));
    EXPECT_EQ(s.cell(21, c), before.cell(21, c));
  }
}

// A window needs at least two rows and two columns inside the screen; a refused call changes no
// cell.
TEST(Scroll, RefusesBadWindowsAndDirections) {
  const struct {
    int top, left, bottom, right, direction;
  } cases[] = {
      {24, 31, 24, 49, 0}, {-1, 31, 19, 49, 0}, {6, 31, 6, 49, 0},   {6, 31, 5, 49, 0},
      {6, 31, 25, 49, 0},  {6, -1, 19, 49, 0},  {6, 79, 19, 79, 0},  {6, 31, 19, 31, 0},
      {6, 31, 19, 80, 0},  {6, 31, 19, 49, 2},  {6, 31, 19, 49, -1},
  };
  for (const auto& c : cases) {
    Screen s = patterned();
    const Screen before = s;
    scroll(s, c.top, c.left, c.bottom, c.right, 1, c.direction, "W/B");
    EXPECT_EQ(s.cells(), before.cells())
        << c.top << "," << c.left << "," << c.bottom << "," << c.right << " dir " << c.direction;
  }
  Screen s = patterned();
  scroll(s, 0, 0, 1, 1, 1, 0, "W/B");  // the smallest window there is
  EXPECT_EQ(s.cell(1, 0), (Cell{' ', 0x10}));
}

}  // namespace
}  // namespace tabscope
