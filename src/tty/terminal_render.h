// What the terminal is to show of the screen model at its size: the 80 x 25 cells at
// the top left, on a terminal of 24 rows the 24-row window of tty/terminal_view.h, and
// on a smaller one its notice; handed to the output engine, which makes the bytes.
// Pure code: the size is handed in, the bytes handed out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "tty/output_engine.h"
#include "tty/palette.h"
#include "tty/terminfo.h"

namespace tabscope {

class TerminalPainter {
 public:
  // `caps`: the terminal's entry (the engine keeps it); `utf8`: whether the locale is UTF-8.
  TerminalPainter(TerminalCaps&& caps, ColorMode mode, bool utf8);

  // What sets the terminal up for drawing, and what puts it back (tty/output_engine.h).
  std::string start() { return engine_.start(); }
  std::string finish() { return engine_.finish(); }

  // Copies the model; the bytes that bring a terminal of `size` up to date with it
  // (the engine's, valid until the next call).
  std::string_view present(const CellGrid& cells, Cursor cursor, WindowSize size);
  // The bytes that draw everything again from the last model: after a resize or a
  // resumption, when the terminal may show anything.
  std::string_view redraw(WindowSize size);
  // What the terminal shows is unknown (an update did not reach it whole).
  void forget() { engine_.forget(); }
  // Whether a terminal of `size` shows the notice instead of the screen.
  bool notice_shown(WindowSize size) const;

 private:
  std::string_view update(WindowSize size);

  // The model shown last, whole (the frame on a terminal of 25 rows or more); made from
  // the first one, so that its cells are written once; blank should anything come first.
  const Frame& model();

  OutputEngine engine_;
  std::optional<Frame> model_;
};

}  // namespace tabscope
