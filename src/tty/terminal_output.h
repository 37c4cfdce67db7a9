// The way out to the terminal: a descriptor of its own on the terminal of standard output,
// open without blocking, so that output held by the terminal (Ctrl-S, a stalled
// connection) never keeps the program from acting on a signal. The standard output's own
// descriptor, shared with the shell, keeps its flags.
#pragma once

#include <array>
#include <string_view>

namespace tabscope {

class TerminalOutput {
 public:
  // Opens the terminal that standard output names once more, for writing without
  // blocking; where that cannot be, writes to a copy of standard output (which blocks).
  // Throws std::system_error when not even that can be had.
  TerminalOutput();
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Writes all of `bytes`, waiting for room in poll() together with `wake` (descriptors
  // of signals, -1 for none). Gives up, false, when one of them is readable first (the
  // rest is dropped), when `limit_ms` (if not negative) passes, or when the terminal is
  // gone. True once all is written.
  bool send(std::string_view bytes, std::array<int, 2> wake, int limit_ms = -1);

 private:
  int fd_ = -1;
};

}  // namespace tabscope
