// Draws the screen model through ncursesw once the terminal is started: the 80 x 25
// cells at the top left in the colour mode's styles, the rest of the terminal black; on
// a terminal of 24 rows the 24-row window of tty/terminal_view.h, and on a smaller one
// its notice. Only cells that changed since the last drawing are handed to the library.
#pragma once

#include <curses.h>

#include <array>

#include "screen/palette.h"
#include "screen/screen.h"
#include "tty/terminal_view.h"

namespace tabscope {

class TerminalPainter {
 public:
  // Needs the library started (and its colours, unless `mode` is kMono); `utf8` tells
  // whether the locale is UTF-8.
  TerminalPainter(ColorMode mode, bool utf8);

  // Copies the model and brings the terminal up to date with it.
  void present(const CellGrid& cells, Cursor cursor);
  // Draws everything again from the last model: after a resize or a resumption, when the
  // terminal may show anything.
  void redraw();
  // Whether the terminal, at its size now, shows the notice instead of the screen.
  bool notice_shown() const;

 private:
  void paint();
  void paint_all(const TerminalView& view);
  void paint_changed(const TerminalView& view);
  void paint_rows(const TerminalView& view);
  // The library's character for model cell `index`, its colour pair taken (and the one
  // the cell held before given back).
  cchar_t cell_char(int index);
  void show_notice();
  int blank_pair();

  ColorMode mode_;
  bool utf8_;
  ColorPairs pairs_;
  CellGrid model_{};
  Cursor cursor_{};
  CellGrid shown_{};
  bool shown_valid_ = false;  // the rows of shown_ from top_ on are what the terminal has
  int top_ = 0;               // the model row on the terminal's top row
  std::array<int, kRows * kCols> cell_pair_{};  // the pair each shown cell uses
};

}  // namespace tabscope
