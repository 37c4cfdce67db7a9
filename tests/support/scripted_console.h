// A console for tests: keys come from a script, time is fake (a timed wait with no key
// left, or at a pause, runs out at once), and every screen shown is kept.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/console.h"
#include "screen/screen.h"

namespace tabscope::test {

// Put in a script where the user lets a timed wait run out.
inline constexpr int kPause = -1;

// Thrown when a wait without a time limit finds the script at its end.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script ran out during a blocking wait") {}
};

class ScriptedConsole : public tabscope::Console {
 public:
  ScriptedConsole() = default;
  ScriptedConsole(std::initializer_list<int> keys) : keys_(keys) {}

  void type(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }

  void present(const Screen& screen) override;
  int read_key(std::optional<std::chrono::milliseconds> limit) override;

  // The screens shown, in order (each read presents the screen first).
  const std::vector<Screen::Saved>& shown() const { return shown_; }
  std::size_t keys_left() const { return keys_.size(); }
  // The time limits of the reads that waited with one, in order, and how many reads
  // waited without.
  const std::vector<std::chrono::milliseconds>& timed_waits() const { return timed_waits_; }
  int blocking_waits() const { return blocking_waits_; }

 private:
  std::deque<int> keys_;
  std::vector<Screen::Saved> shown_;
  std::vector<std::chrono::milliseconds> timed_waits_;
  int blocking_waits_ = 0;
};

// The row's characters from `col`, `len` of them, as text.
std::string row_text(const Screen& screen, int row, int col = 0, int len = kCols);
std::string row_text(const Screen::Saved& saved, int row, int col = 0, int len = kCols);

}  // namespace tabscope::test
