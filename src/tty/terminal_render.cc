/*
 * Chooses what a terminal of the given size can show: the whole model, a window of its rows, or a
 * notice. present() stores the model and redraw() makes the engine forget what it sent; both end
 * in update(), which builds the frame and gets the bytes from the engine.
 */
#include "tty/terminal_render.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "tty/terminal_view.h"

namespace tabscope {

namespace {
// wcwidth() goes by the current locale, which must be set before; wide (2), combining (0) and
// unprintable (-1) characters all give false.
bool one_column(char32_t cp) {
  return wcwidth(static_cast<wchar_t>(cp)) == 1;
}

// The notice on a terminal of `size`, in light grey on black (the model's blank cell), the
// cursor after its last word (or on the last column when the line is full).
Frame notice_frame(WindowSize size) {
  Frame frame;
  frame.rows = std::min(size.rows, kRows);
  frame.cols = std::min(size.cols, kCols);
  std::vector<std::string> lines = notice_lines(size.rows, size.cols);
  // The terminal may have more rows than the frame when only its columns are too few; extra lines
  // would be written past the cells.
  if (lines.size() > static_cast<std::size_t>(frame.rows)) lines.resize(frame.rows);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    // Without the limit of kCols a longer line would run on into the next row's cells.
    for (std::size_t col = 0; col < lines[row].size() && col < kCols; ++col) {
      frame.cells[row * kCols + col].ch = static_cast<uint8_t>(lines[row][col]);
    }
  }
  if (!lines.empty()) {
    // A last line of 13 letters on 13 columns gives column 12, not 13.
    const int end = static_cast<int>(lines.back().size());
    frame.cursor = {static_cast<int>(lines.size()) - 1, std::min(end, frame.cols - 1)};
  }
  return frame;
}
}  // namespace

TerminalPainter::TerminalPainter(TerminalCaps&& caps, ColorMode mode, bool utf8)
    : engine_(std::move(caps), mode, utf8, one_column) {}

std::string_view TerminalPainter::present(const CellGrid& cells, Cursor cursor, WindowSize size) {
  if (model_) {
    model_->cells = cells;
    model_->cursor = cursor;
  } else {
    model_.emplace(cells, kRows, kCols, cursor);
  }
  return update(size);
}

const Frame& TerminalPainter::model() {
  if (!model_) model_.emplace();
  return *model_;
}

std::string_view TerminalPainter::redraw(WindowSize size) {
  engine_.forget();
  return update(size);
}

bool TerminalPainter::notice_shown(WindowSize size) const {
  // The cursor's row only places the window and never decides the kind, so 0 serves before the
  // first model.
  const int cursor_row = model_ ? model_->cursor.row : 0;
  return view_for(size.rows, size.cols, cursor_row).kind == TerminalView::kNotice;
}

std::string_view TerminalPainter::update(WindowSize size) {
  const Frame& whole = model();
  const TerminalView view = view_for(size.rows, size.cols, whole.cursor.row);
  if (view.kind == TerminalView::kWhole) return engine_.update(whole, size);
  if (view.kind == TerminalView::kNotice) return engine_.update(notice_frame(size), size);
  Frame frame;
  frame.rows = view.rows;
  frame.cols = kCols;
  // With the cursor on row 24 the top is 1: cells 80 to 1999 are copied and the cursor becomes row
  // 23. Up to row 23 the top is 0 and the model's last row stays hidden.
  std::copy(whole.cells.begin() + view.top * kCols,
            whole.cells.begin() + (view.top + view.rows) * kCols, frame.cells.begin());
  frame.cursor = {whole.cursor.row - view.top, whole.cursor.col};
  return engine_.update(frame, size);
}

}  // namespace tabscope
