// Where the 80 x 25 screen model goes on a terminal of a given size: whole at the top
// left (25 rows or more), as a 24-row window of it (exactly 24 rows: the rows the
// program is using), or not at all but for a notice (fewer rows or columns). Pure code.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"

namespace tabscope {

// The smallest terminal the program works on: as wide as the model.
inline constexpr int kMinRows = 24;
inline constexpr int kMinCols = kCols;

struct TerminalView {
  enum Kind { kWhole, kWindow, kNotice } kind = kWhole;
  int top = 0;   // the model row shown on the terminal's top row
  int rows = 0;  // how many model rows are shown
  bool operator==(const TerminalView&) const = default;
};

// The view on a terminal of `lines` x `cols` while the model's cursor stands on
// `cursor_row`: on 24 rows, model rows 1-24 while the cursor is on row 24 (the page
// wait, the summary and its question), rows 0-23 otherwise.
TerminalView view_for(int lines, int cols, int cursor_row);

// The notice a terminal of `lines` x `cols` shows instead (the size needed, the size it
// has, how to quit), broken between words into lines of at most `cols` characters and
// cut to `lines` lines; a word longer than a line is cut.
std::vector<std::string> notice_lines(int lines, int cols);

}  // namespace tabscope
