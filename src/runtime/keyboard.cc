/*
 * Funnels every key read through one function that shows the screen first and records the key.
 */
#include "runtime/keyboard.h"

namespace tabscope {

int Keyboard::take(std::optional<std::chrono::milliseconds> limit) {
  console_.present(screen_);
  const int key = console_.read_key(limit);
  // A timeout yields 0 and must not overwrite the remembered key.
  if (key != 0) lastkey_ = key;
  return key;
}

int Keyboard::inkey() {
  return take(std::chrono::milliseconds(0));
}

int Keyboard::inkey(int seconds) {
  return take(std::chrono::seconds(seconds));
}

int Keyboard::wait_key() {
  int key = 0;
  while (key == 0) key = take(std::nullopt);
  return key;
}

}  // namespace tabscope
