// The program's console on a real terminal (terminfo): shows the 80 x 25 screen model at
// the terminal's top left, reads keys, and turns signals, hang-ups, suspension and
// resizing into what the program expects. It owns the terminal from start() until it is
// destroyed, and puts the terminal back exactly as it found it on every way out.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "runtime/console.h"
#include "screen/screen.h"

namespace tabscope {

// Why the terminal could not be started; what() is the reason in a few words, for one
// line on standard error after "tabscope: ".
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal : public Console {
 public:
  // Takes over the terminal on standard input and output: sets the locale from the
  // environment, reads the terminfo entry of $TERM, sets the modes (keys without line
  // editing or echo, Ctrl-C and Ctrl-Z still signals, Escape recognised within 25 ms)
  // and chooses the colour mode. Throws
  // TerminalError when standard input or output is not a terminal, standard input is not
  // the controlling terminal (under setsid), TERM is unset, or the terminal type is
  // unknown or cannot move the cursor; std::system_error when the system refuses the
  // signal set-up. Only one Terminal may exist at a time.
  static std::unique_ptr<Terminal> start();
  // Restores the terminal modes, the signal mask and the cursor as they were; on a
  // terminal without an alternate screen, clears it.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // False exactly when the terminal has no colours or NO_COLOR is set and not empty.
  bool iscolor() const;

  // Shows `screen`, sending only the cells that changed since the last call, and puts
  // the terminal cursor at the model's cursor. The screen is copied; it need not outlive
  // the call. A terminal of exactly 24 rows shows a 24-row window of the screen; a
  // smaller one a notice instead (tty/terminal_view.h).
  void present(const Screen& screen) override;
  // Waits in poll() for a key, a signal or the end of `limit`. A resize redraws the
  // screen and goes on waiting; keys typed while the notice is shown are dropped; Ctrl-Z
  // suspends and redraws after `fg`. A signal whose default action ends a process throws
  // ProgramExit{128 + signal, signal}, the terminal going away ProgramExit{128 + SIGHUP, SIGHUP}
  // (main raises the signal again once all is put right); a failing poll() or read() throws
  // std::system_error.
  int read_key(std::optional<std::chrono::milliseconds> limit) override;

 private:
  struct Backend;
  explicit Terminal(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
};

}  // namespace tabscope
