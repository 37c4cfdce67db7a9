// Where the screen model is shown and keys come from: the terminal in the program, a
// scripted fake in the tests.
#pragma once

#include <chrono>
#include <optional>

#include "screen/screen.h"

namespace tabscope {

class Console {
 public:
  virtual ~Console() = default;
  // Brings what the user sees up to date with `screen` (only changed cells are sent).
  virtual void present(const Screen& screen) = 0;
  // Takes the next key (keys typed ahead come in order) and returns its code. Waits at
  // most `limit` (zero: no wait) or, without a limit, until a key comes; returns 0 when
  // none came. Throws ProgramExit when a signal or a hang-up ends the program.
  virtual int read_key(std::optional<std::chrono::milliseconds> limit) = 0;
};

}  // namespace tabscope
