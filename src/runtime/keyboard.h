// The keyboard services INKEY and LASTKEY over a Console: the screen is shown before
// every read, and the last key taken is remembered.
#pragma once

#include "runtime/console.h"
#include "screen/screen.h"

namespace tabscope {

class Keyboard {
 public:
  // Neither is owned; both outlive the keyboard.
  Keyboard(Console& console, const Screen& screen) : console_(console), screen_(screen) {}

  // The next key without waiting, or 0.
  int inkey();
  // The next key, waiting at most `seconds`; 0 when the time ran out.
  int inkey(int seconds);
  // Blocks until a key with a non-zero code comes, and returns it.
  int wait_key();
  // The code of the last key taken by inkey, wait_key or an input field; 0 before any.
  // A read that takes no key leaves it.
  int lastkey() const { return lastkey_; }
  // Shows the screen now (for messages that stand while the program works).
  void present() { console_.present(screen_); }

 private:
  int take(std::optional<std::chrono::milliseconds> limit);

  Console& console_;
  const Screen& screen_;
  int lastkey_ = 0;
};

}  // namespace tabscope
