/*
 * Feeds scripted keys to code that expects a live console, and records the screens that code shows
 * and the waits it asks for.
 */
#include "support/scripted_console.h"

namespace tabscope::test {

void ScriptedConsole::present(const Screen& screen) {
  shown_.push_back(screen.save());
}

int ScriptedConsole::read_key(std::optional<std::chrono::milliseconds> limit) {
  const bool no_wait = limit && limit->count() == 0;
  if (limit && !no_wait) timed_waits_.push_back(*limit);
  if (!limit) {
    ++blocking_waits_;
    while (!keys_.empty() && keys_.front() == kPause) keys_.pop_front();
    // Pauses cannot end an untimed wait, so a script with nothing but pauses left throws here too.
    if (keys_.empty()) throw ScriptEnded();
  }
  if (keys_.empty()) return 0;
  if (keys_.front() == kPause) {
    // A zero limit leaves the pause in place for the next timed wait.
    if (!no_wait) keys_.pop_front();
    return 0;
  }
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string row_text(const Screen::Saved& saved, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len && c < kCols; ++c) {
    s.push_back(static_cast<char>(saved.cells[row * kCols + c].ch));
  }
  return s;
}

std::string row_text(const Screen& screen, int row, int col, int len) {
  return row_text(screen.save(), row, col, len);
}

}  // namespace tabscope::test
