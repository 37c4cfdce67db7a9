#include "tty/terminal_render.h"

#include <curses.h>

#include <cwchar>
#include <string>
#include <vector>

#include "screen/glyphs.h"

namespace tabscope {

namespace {
constexpr uint8_t kBlankAttr = 0x07;

bool one_column(char32_t cp) {
  return wcwidth(static_cast<wchar_t>(cp)) == 1;
}

bool define_pair(int pair, int fg, int bg) {
  return init_extended_pair(pair, fg, bg) == OK;
}

attr_t style_attrs(const CellStyle& s) {
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.underline) a |= A_UNDERLINE;
  if (s.reverse) a |= A_REVERSE;
  return a;
}

cchar_t make_cchar(Glyph glyph, attr_t attrs, int pair) {
  wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
  if (glyph.line_drawing) {
    const chtype acs = NCURSES_ACS(glyph.ch);
    text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
    attrs |= acs & A_ATTRIBUTES;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, 0, &pair);
  return cc;
}
}  // namespace

TerminalPainter::TerminalPainter(ColorMode mode, bool utf8)
    : mode_(mode), utf8_(utf8), pairs_(mode == ColorMode::kMono ? 1 : COLOR_PAIRS, define_pair) {
  // Whatever the library clears is cleared to light grey on black, never to the
  // terminal's own default colours.
  const cchar_t background = make_cchar(Glyph{}, A_NORMAL, blank_pair());
  wbkgrndset(stdscr, &background);
}

int TerminalPainter::blank_pair() {
  if (mode_ == ColorMode::kMono) return 0;
  const CellStyle s = style_for(kBlankAttr, mode_);
  return pairs_.acquire(s.fg, s.bg);
}

void TerminalPainter::present(const CellGrid& cells, Cursor cursor) {
  model_ = cells;
  cursor_ = cursor;
  paint();
}

void TerminalPainter::redraw() {
  clearok(curscr, TRUE);
  shown_valid_ = false;
  paint();
}

bool TerminalPainter::notice_shown() const {
  return view_for(LINES, COLS, cursor_.row).kind == TerminalView::kNotice;
}

void TerminalPainter::paint() {
  const TerminalView view = view_for(LINES, COLS, cursor_.row);
  if (view.kind == TerminalView::kNotice) {
    show_notice();
  } else {
    // A window moved to other rows shows other cells everywhere.
    if (shown_valid_ && view.top == top_) {
      paint_changed(view);
    } else {
      paint_all(view);
    }
    wmove(stdscr, cursor_.row - top_, cursor_.col);
  }
  curs_set(1);  // ERR where the terminal cannot show its cursor: go on without
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPainter::paint_all(const TerminalView& view) {
  pairs_.release_all();
  blank_pair();  // held for the background for good
  werase(stdscr);
  shown_valid_ = false;  // no cell holds a pair any more
  top_ = view.top;
  paint_rows(view);
  shown_ = model_;
  shown_valid_ = true;
}

void TerminalPainter::paint_changed(const TerminalView& view) {
  paint_rows(view);
  shown_ = model_;
}

// Hands each run of cells to paint in a row to the library in one call: every cell
// after paint_all(), else the cells that differ from what is shown.
void TerminalPainter::paint_rows(const TerminalView& view) {
  std::array<cchar_t, kCols> run;
  for (int row = view.top; row < view.top + view.rows; ++row) {
    const int first = row * kCols;
    auto to_paint = [&](int col) {
      return !shown_valid_ || !(model_[first + col] == shown_[first + col]);
    };
    for (int col = 0; col < kCols;) {
      if (!to_paint(col)) {
        ++col;
        continue;
      }
      const int start = col;
      for (; col < kCols && to_paint(col); ++col) run[col - start] = cell_char(first + col);
      // Copies the cells without moving the cursor, so the bottom-right one is no error.
      mvwadd_wchnstr(stdscr, row - top_, start, run.data(), col - start);
    }
  }
}

cchar_t TerminalPainter::cell_char(int index) {
  const Cell cell = model_[index];
  const CellStyle style = style_for(cell.attr, mode_);
  const Glyph glyph = style.blank ? Glyph{} : glyph_for(cell.ch, utf8_, one_column);
  int pair = 0;
  if (mode_ != ColorMode::kMono) {
    if (shown_valid_) pairs_.release(cell_pair_[index]);
    pair = pairs_.acquire(style.fg, style.bg);
    cell_pair_[index] = pair;
  }
  return make_cchar(glyph, style_attrs(style), pair);
}

void TerminalPainter::show_notice() {
  shown_valid_ = false;
  werase(stdscr);
  const std::vector<std::string> lines = notice_lines(LINES, COLS);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    mvwaddstr(stdscr, static_cast<int>(row), 0, lines[row].c_str());
  }
  // The cursor after the last word, or on the last column when the line is full.
  const int last_row = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
  const int end = lines.empty() ? 0 : static_cast<int>(lines.back().size());
  wmove(stdscr, last_row, end < COLS ? end : COLS - 1);
}

}  // namespace tabscope
