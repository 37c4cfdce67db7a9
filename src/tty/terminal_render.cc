#include "tty/terminal_render.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace tabscope {

namespace {
constexpr uint8_t kBlankAttr = 0x07;

bool one_column(char32_t cp) {
  return wcwidth(static_cast<wchar_t>(cp)) == 1;
}

// The notice on a terminal of `size`, in light grey on black, the cursor after its last
// word (or on the last column when the line is full).
Frame notice_frame(WindowSize size) {
  Frame frame;
  frame.rows = std::min(size.rows, kRows);
  frame.cols = std::min(size.cols, kCols);
  frame.cells.fill(Cell{' ', kBlankAttr});
  std::vector<std::string> lines = notice_lines(size.rows, size.cols);
  if (lines.size() > static_cast<std::size_t>(frame.rows)) lines.resize(frame.rows);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t col = 0; col < lines[row].size() && col < kCols; ++col) {
      frame.cells[row * kCols + col].ch = static_cast<uint8_t>(lines[row][col]);
    }
  }
  if (!lines.empty()) {
    const int end = static_cast<int>(lines.back().size());
    frame.cursor = {static_cast<int>(lines.size()) - 1, std::min(end, frame.cols - 1)};
  }
  return frame;
}
}  // namespace

TerminalPainter::TerminalPainter(const TerminalCaps& caps, ColorMode mode, bool utf8)
    : engine_(caps, mode, utf8, one_column) {}

std::string TerminalPainter::present(const CellGrid& cells, Cursor cursor, WindowSize size) {
  model_ = cells;
  cursor_ = cursor;
  return engine_.update(frame_for(size), size);
}

std::string TerminalPainter::redraw(WindowSize size) {
  engine_.forget();
  return engine_.update(frame_for(size), size);
}

bool TerminalPainter::notice_shown(WindowSize size) const {
  return view_for(size.rows, size.cols, cursor_.row).kind == TerminalView::kNotice;
}

Frame TerminalPainter::frame_for(WindowSize size) const {
  const TerminalView view = view_for(size.rows, size.cols, cursor_.row);
  if (view.kind == TerminalView::kNotice) return notice_frame(size);
  Frame frame;
  frame.rows = view.rows;
  frame.cols = kCols;
  std::copy(model_.begin() + view.top * kCols, model_.begin() + (view.top + view.rows) * kCols,
            frame.cells.begin());
  frame.cursor = {cursor_.row - view.top, cursor_.col};
  return frame;
}

}  // namespace tabscope
