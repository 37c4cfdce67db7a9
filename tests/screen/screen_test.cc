/*
 * Drives a Screen through writing, clearing, boxes, saving and scrolling, then reads the result
 * back as cells, each a character byte with its attribute. Each test builds its own Screen, so
 * nothing carries over from one to the next. Within a test, the last set_color decides what say
 * and the clearing calls paint, while put_text and scroll_window take their attribute as an
 * argument. The larger tests work out the wanted cell from a simple rule and compare whole areas,
 * so a stray write beside the target fails too.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::row_text;

TEST(Screen, SayWritesInStandardColourAndMovesCursor) {
  Screen s;
  s.set_color("GR+/N");
  s.say(24, 58, "VIEW Another (Y/N)?");
  EXPECT_EQ(row_text(s, 24, 58, 19), "VIEW Another (Y/N)?");
  EXPECT_EQ(s.cell(24, 58).attr, 0x0E);
  // The 19 characters fill columns 58 to 76, and the cursor rests one past them, on 77.
  EXPECT_EQ(s.cursor(), (Cursor{24, 77}));
}

// Five of the eight characters fit in columns 75 to 79. The rest must not wrap to row 4, and the
// cursor stops on the last column, 79, not on 80.
TEST(Screen, SayIsCutAtTheRightEdge) {
  Screen s;
  s.say(3, 75, "ABCDEFGH");
  EXPECT_EQ(row_text(s, 3, 75, 5), "ABCDE");
  EXPECT_EQ(row_text(s, 4, 0, 3), "   ");
  EXPECT_EQ(s.cursor(), (Cursor{3, 79}));
}

TEST(Screen, TextOfEveryLengthLandsWhollyInItsCellsAndNoOthers) {
  // Every byte value (so that none is taken for a sign), at the row's edges and inside,
  // in lengths that leave each remainder of four, against the cell-by-cell rule.
  std::string bytes(96, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(0x80 + k * 7);
  for (const int col : {-9, -1, 0, 1, 37, 75, 79}) {
    for (std::size_t length = 0; length <= 87; length += (length < 9 ? 1 : 13)) {
      Screen s;
      s.put_text(7, col, std::string_view(bytes).substr(0, length), 0x9E);
      for (int c = 0; c < kCols; ++c) {
        // Index of the text byte that belongs in column c. With col -9 and length 22, bytes 0 to 8
        // fall off the left edge and cells 0 to 12 show bytes 9 to 21.
        const int64_t at = c - col;
        const bool written = at >= 0 && at < static_cast<int64_t>(length);
        const Cell want = written ? Cell{static_cast<uint8_t>(bytes[at]), 0x9E} : Cell{};
        ASSERT_EQ(s.cell(7, c), want) << "col " << col << ", length " << length << ", cell " << c;
      }
      // The direct neighbours of row 7 in row order: text cut wrongly at either edge would spill
      // into one of them.
      ASSERT_EQ(s.cell(6, 79), Cell{});
      ASSERT_EQ(s.cell(8, 0), Cell{});
    }
  }
}

TEST(Screen, ClearingUsesTheStandardColour) {
  Screen s;
  s.say(0, 0, "xxxxxxxx");
  s.say(10, 0, std::string(80, 'y'));
  s.set_color("N/W");
  s.clear_row(10, 5);
  EXPECT_EQ(row_text(s, 10, 0, 6), "yyyyy ");
  EXPECT_EQ(s.cell(10, 79).attr, 0x70);
  // Column 4 lies left of the cleared part and keeps the attribute it was written with, as
  // set_color repaints nothing.
  EXPECT_EQ(s.cell(10, 4).attr, 0x07);
  s.say(20, 0, "zzzz");
  s.clear_rest(20, 2);
  EXPECT_EQ(row_text(s, 20, 0, 4), "zz  ");
  s.set_color("BG+/N");
  s.clear();
  EXPECT_EQ(row_text(s, 0, 0, 8), "        ");
  EXPECT_EQ(s.cell(24, 79).attr, 0x0B);
  EXPECT_EQ(s.cursor(), (Cursor{0, 0}));
}

TEST(Screen, ClearingTheRestBlanksExactlyItsRectangle) {
  // From every row, the whole width (rows end to end) and parts of it, over marked cells.
  for (int row = -1; row <= kRows; ++row) {
    for (const int col : {-2, 0, 1, 79}) {
      Screen s;
      for (int r = 0; r < kRows; ++r) s.put_text(r, 0, std::string(kCols, 'm'), 0x1F);
      s.set_color("GR+/B");
      s.clear_rest(row, col);
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
          // A rectangle, not a run of cells: from 10,1 the cell 11,0 keeps its mark. Row -1 and
          // column -2 act like 0, and row kRows blanks nothing.
          const bool blanked = r >= row && c >= col;
          const Cell want = blanked ? Cell{' ', 0x1E} : Cell{'m', 0x1F};
          ASSERT_EQ(s.cell(r, c), want)
              << "from " << row << "," << col << ": cell " << r << "," << c;
        }
      }
    }
  }
}

TEST(Screen, BoxDrawsCornersEdgesAndFill) {
  Screen s;
  for (int r = 0; r < kRows; ++r) s.say(r, 0, std::string(80, '.'));
  // The nine characters go clockwise from the top left corner, corners and sides in turn, with the
  // fill last.
  s.box(5, 30, 20, 50, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ");
  EXPECT_EQ(s.cell(5, 30).ch, 0xC9);
  EXPECT_EQ(s.cell(5, 40).ch, 0xCD);
  EXPECT_EQ(s.cell(5, 50).ch, 0xBB);
  EXPECT_EQ(s.cell(12, 50).ch, 0xBA);
  EXPECT_EQ(s.cell(20, 50).ch, 0xBC);
  EXPECT_EQ(s.cell(20, 40).ch, 0xCD);
  EXPECT_EQ(s.cell(20, 30).ch, 0xC8);
  EXPECT_EQ(s.cell(12, 30).ch, 0xBA);
  EXPECT_EQ(row_text(s, 12, 29, 23),
            "."
            "\xBA" +
                std::string(19, ' ') +
                "\xBA"
                ".");
  EXPECT_EQ(s.cell(4, 40).ch, '.');
  EXPECT_EQ(s.cell(21, 40).ch, '.');
}

TEST(Screen, SaveAndRestoreCellsAndCursor) {
  Screen s;
  s.say(7, 7, "before");
  const Screen::Saved saved = s.save();
  s.set_color("N/W");
  s.clear();
  s.say(1, 1, "after");
  s.restore(saved);
  EXPECT_EQ(s.cells(), saved.cells);
  EXPECT_EQ(s.cursor(), (Cursor{7, 13}));
}

TEST(Screen, GuardRestoresOnEveryWayOut) {
  Screen s;
  s.say(2, 2, "kept");
  const Screen::Saved saved = s.save();
  try {
    // Declared inside the try block, so unwinding destroys the guard, and restores the screen,
    // before the checks below run.
    ScreenGuard guard(s);
    s.clear();
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(s.cells(), saved.cells);
  EXPECT_EQ(s.cursor(), saved.cursor);
}

// Gives each row its own letter, row 0 an A and row 6 a G, so that a moved row shows where it came
// from.
void fill_rows(Screen& s) {
  for (int r = 0; r < kRows; ++r) s.say(r, 0, std::string(80, static_cast<char>('A' + r)));
}

TEST(Screen, ScrollWindowMovesOnlyTheWindow) {
  struct Case {
    int lines;
    bool up;
    const char* rows6to19;  // first letter of each window row after the scroll; ' ' freed
  };
  // The window holds 14 rows, G to T. Three lines up leave J to T and three freed rows; 0 lines,
  // the full height or more free the whole window.
  const Case cases[] = {
      {1, true, "HIJKLMNOPQRST "}, {1, false, " GHIJKLMNOPQRS"},  {3, true, "JKLMNOPQRST   "},
      {0, true, "              "}, {14, false, "              "}, {99, true, "              "},
  };
  for (const Case& c : cases) {
    Screen s;
    fill_rows(s);
    s.set_cursor({3, 3});
    const ColorSettings colors = s.colors();
    s.scroll_window(6, 31, 19, 49, c.lines, c.up, 0x00);
    for (int r = 6; r <= 19; ++r) {
      const char want = c.rows6to19[r - 6];
      EXPECT_EQ(s.cell(r, 31).ch, static_cast<uint8_t>(want)) << c.lines << " row " << r;
      EXPECT_EQ(s.cell(r, 49).ch, static_cast<uint8_t>(want)) << c.lines << " row " << r;
      if (want == ' ') {
        // The attribute passed to scroll_window, which differs from the standard one.
        EXPECT_EQ(s.cell(r, 40).attr, 0x00);
      }
      EXPECT_EQ(s.cell(r, 30).ch, 'A' + r);
      EXPECT_EQ(s.cell(r, 50).ch, 'A' + r);
    }
    EXPECT_EQ(s.cell(5, 40).ch, 'F');
    EXPECT_EQ(s.cell(20, 40).ch, 'U');
    EXPECT_EQ(s.cursor(), (Cursor{3, 3}));
    EXPECT_EQ(s.colors(), colors);
  }
}

TEST(Screen, UnderlineShowsOnlyOnMonochrome) {
  Screen colour(true), mono(false);
  colour.set_color("U/N");
  mono.set_color("U/N");
  EXPECT_FALSE(mono.iscolor());
  EXPECT_EQ(colour.standard_attr(), 0x00);
  EXPECT_EQ(mono.standard_attr(), 0x01);
}

TEST(Screen, TheStandardAttributeFollowsEveryColourString) {
  // Strings that give the standard colour, give only later groups (and so keep it), and
  // restore the start values, in an order where each follows each.
  const char* const strings[] = {"GR+/N", ",N/BG",   "U/N",  "",        "BG+/N,N/BG", ",,B",
                                 "  ",    "R*/W",    "14/1", "X/N",     ",",          "N/W,W/N",
                                 "I",     "W+/N,GR", "U+/B", " ,R+/N ", "RB+/N"};
  for (const bool colour : {true, false}) {
    // One Screen takes all the strings in turn: a string that keeps the standard colour, such as
    // ",N/BG", is only tested if an earlier one has changed it.
    Screen s(colour);
    for (const char* text : strings) {
      s.set_color(text);
      EXPECT_EQ(s.standard_attr(), pair_attribute(s.colors().standard, !colour))
          << '"' << text << "\" " << (colour ? "colour" : "monochrome");
      s.say(0, 0, "x");
      EXPECT_EQ(s.cell(0, 0).attr, s.standard_attr()) << text;
    }
  }
}

}  // namespace
}  // namespace tabscope
