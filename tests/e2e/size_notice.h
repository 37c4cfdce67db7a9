// What a terminal too small for the program shows: the notice of tty/terminal_view.h
// from the top left, every other cell blank.
#pragma once

#include <string>
#include <vector>

#include "e2e/pty_terminal.h"
#include "tty/terminal_view.h"

namespace tabscope::e2e {

// Whether `pty` (of its own size) shows the notice and nothing else.
inline bool notice_shown(const PtyTerminal& pty) {
  const std::vector<std::string> lines = notice_lines(pty.rows(), pty.cols());
  for (int r = 0; r < pty.rows(); ++r) {
    std::string want = r < static_cast<int>(lines.size()) ? lines[r] : "";
    want.resize(static_cast<std::size_t>(pty.cols()), ' ');
    if (pty.row_text(r) != want) return false;
  }
  return true;
}

}  // namespace tabscope::e2e
