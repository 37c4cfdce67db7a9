/*
 * Checks view_for, which turns a terminal's size and cursor row into a whole screen, a 24-row
 * window or a notice, and notice_lines, which wraps the notice's text.
 */
#include "tty/terminal_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabscope {
namespace {

// A 24-line terminal shows 24 of the 25 rows: cursor row 24 moves the start to 1, while rows 0 and
// 23 keep it at 0.
TEST(TerminalView, WholeWindowOrNoticeBySizeAndCursorRow) {
  struct Case {
    int lines, cols, cursor_row;
    TerminalView want;
  } cases[] = {
      {25, 80, 24, {TerminalView::kWhole, 0, 25}},  {60, 200, 0, {TerminalView::kWhole, 0, 25}},
      {24, 80, 24, {TerminalView::kWindow, 1, 24}}, {24, 80, 23, {TerminalView::kWindow, 0, 24}},
      {24, 80, 0, {TerminalView::kWindow, 0, 24}},  {24, 132, 24, {TerminalView::kWindow, 1, 24}},
      {23, 80, 0, {TerminalView::kNotice, 0, 0}},   {24, 79, 24, {TerminalView::kNotice, 0, 0}},
      {1, 1, 0, {TerminalView::kNotice, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_for(c.lines, c.cols, c.cursor_row), c.want)
        << c.lines << "x" << c.cols << " cursor row " << c.cursor_row;
  }
}

// At 30 columns the first line fits exactly; at 6, "tabscope" is cut to "tabsco". Lines beyond the
// terminal's height are dropped.
TEST(TerminalView, TheNoticeIsBrokenBetweenWordsAndCutToTheTerminal) {
  struct Case {
    int lines, cols;
    std::vector<std::string> want;
  } cases[] = {
      {23, 80, {"tabscope needs at least 80x24; this terminal is 80x23. Ctrl-C quits."}},
      {20, 30, {"tabscope needs at least 80x24;", "this terminal is 30x20.", "Ctrl-C quits."}},
      {2, 20, {"tabscope needs at", "least 80x24; this"}},
      {5, 6, {"tabsco", "needs", "at", "least", "80x24;"}},
      {1, 1, {"t"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(notice_lines(c.lines, c.cols), c.want) << c.lines << "x" << c.cols;
  }
}

}  // namespace
}  // namespace tabscope
