#include "tty/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "runtime/program_exit.h"
#include "screen/palette.h"
#include "tty/key_input.h"
#include "tty/terminal_render.h"
#include "tty/terminal_signals.h"
#include "tty/terminfo.h"

namespace tabscope {

namespace {
// The terminal modes as they were before the program; put back last of all.
class SavedModes {
 public:
  SavedModes() {
    if (tcgetattr(STDIN_FILENO, &modes_) != 0) {
      throw TerminalError(std::string("cannot read the terminal modes: ") + std::strerror(errno));
    }
  }
  ~SavedModes() { restore(); }
  SavedModes(const SavedModes&) = delete;
  SavedModes& operator=(const SavedModes&) = delete;
  // Fails only when the terminal is gone, when there is nothing left to restore.
  void restore() const { tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_); }

 private:
  termios modes_{};
};

// The ncursesw screen on standard input and output.
class CursesScreen {
 public:
  CursesScreen() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw TerminalError("TERM is not set");
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      throw TerminalError(std::string("unknown terminal type \"") + term + "\"");
    }
    if (terminfo_string("cup") == nullptr) {  // a full screen needs it
      delscreen(screen_);
      throw TerminalError(std::string("terminal type \"") + term + "\" cannot move the cursor");
    }
    if (terminfo_string("smcup") == nullptr) clear_at_exit_ = terminfo_string("clear");
    // Until endwin() has been called once, ncurses 6.4 sends its output at every cursor
    // movement: a screen would go out in dozens of small writes (as many packets over
    // ssh). Leaving and resuming once, before anything is drawn, makes it buffer a whole
    // update.
    endwin();
    doupdate();
  }
  ~CursesScreen() {
    endwin();
    // Without an alternate screen the last screen would stay, the shell's prompt inside it.
    if (clear_at_exit_ != nullptr) send_terminfo_string(clear_at_exit_);
    delscreen(screen_);
  }
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

 private:
  SCREEN* screen_ = nullptr;
  const char* clear_at_exit_ = nullptr;  // the clear sequence, where there is no alternate screen
};

void check_terminals() {
  if (!isatty(STDIN_FILENO)) throw TerminalError("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) throw TerminalError("standard output is not a terminal");
  // Under setsid the terminal is nobody's: Ctrl-C, Ctrl-Z and resizes would never come,
  // and the shell that owns it would read the same keys.
  const pid_t session = getsid(0);
  if (session < 0 || tcgetsid(STDIN_FILENO) != session) {
    throw TerminalError("standard input is not the controlling terminal");
  }
}

bool locale_is_utf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool no_color_asked() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

void set_input_modes() {
  cbreak();  // keys one by one; Ctrl-C and Ctrl-Z still raise their signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keypad's application mode, so that keys send what the terminfo entry says; the
  // bytes are read and split into keys by KeyInput, never by the library.
  keypad(stdscr, TRUE);
  // No meta(): its smm would put xterm into 8-bit input and nothing at exit takes that
  // back; UTF-8 and Alt keys arrive as bytes the program reads itself.
  typeahead(-1);  // draw the whole screen even while keys are waiting
}

ColorMode start_colors() {
  if (no_color_asked() || !has_colors() || start_color() != OK) return ColorMode::kMono;
  // Every cell has colours of its own; between updates the library leaves the terminal
  // in pair 0, which as the terminal's default colours costs sgr0 and op after each
  // update instead of those and the setting of grey on black (10 bytes fewer). Where the
  // terminal cannot, pair 0 stays grey on black.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS > 1) return ColorMode::kSixteen;
  if (COLORS >= 8 && COLOR_PAIRS > 1) return ColorMode::kEight;
  return ColorMode::kMono;
}

// The terminal gone ends the program as the hang-up signal does.
[[noreturn]] void hang_up() {
  throw ProgramExit{128 + SIGHUP, SIGHUP};
}
}  // namespace

struct Terminal::Backend {
  // Members are built in this order and torn down in reverse: the library first, then
  // the exact modes, then the signal mask.
  SignalSource signals;
  SavedModes modes;
  CursesScreen curses;
  ColorMode mode;
  TerminalPainter painter;
  KeyInput input;
  bool redraw_pending = false;

  explicit Backend(bool utf8)
      : mode((set_input_modes(), start_colors())),
        painter(mode, utf8),
        input(terminfo_keys(), utf8) {}

  void take_signals();
  void suspend();
  void fit_to_window();
  void wait_for_input(int timeout_ms);
  void read_input();
};

std::unique_ptr<Terminal> Terminal::start() {
  check_terminals();
  std::setlocale(LC_CTYPE, "");  // only the character set matters to the screen
  const bool utf8 = locale_is_utf8();
  return std::unique_ptr<Terminal>(new Terminal(std::make_unique<Backend>(utf8)));
}

Terminal::Terminal(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Terminal::~Terminal() = default;

bool Terminal::iscolor() const {
  return backend_->mode != ColorMode::kMono;
}

void Terminal::present(const Screen& screen) {
  backend_->painter.present(screen.cells(), screen.cursor());
}

namespace {
// The times of the key input's escape delay and of the waits are on one clock.
using Clock = KeyInput::Clock;

// Milliseconds from now to `until` for poll(), at least 0.
int millis_until(Clock::time_point until) {
  const auto left = until - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}
}  // namespace

int Terminal::read_key(std::optional<std::chrono::milliseconds> limit) {
  const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
  bool last_look = false;  // the time is up: one look, without waiting, at what was typed
  for (;;) {
    backend_->take_signals();
    if (const auto key = backend_->input.next(Clock::now())) return *key;
    if (last_look) return 0;
    int timeout_ms = -1;
    if (limit) {
      timeout_ms = millis_until(deadline);
      last_look = timeout_ms == 0;
    }
    // Bytes held back are settled once the escape delay is over.
    if (const auto settle = backend_->input.deadline()) {
      const int ms = millis_until(*settle);
      timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
    }
    backend_->wait_for_input(timeout_ms);
  }
}

void Terminal::Backend::take_signals() {
  bool resized = false;
  for (const int sig : signals.take()) {
    switch (sig) {
      case SIGTSTP:
        suspend();
        resized = true;  // the window may have changed while we were stopped
        break;
      case SIGCONT:
        redraw_pending = true;
        break;
      case SIGWINCH:
        resized = true;
        break;
      default:
        if (is_ending_signal(sig)) throw ProgramExit{128 + sig, sig};
        break;
    }
  }
  if (resized) fit_to_window();
  if (resized || redraw_pending) {
    redraw_pending = false;
    painter.redraw();
  }
}

void Terminal::Backend::suspend() {
  endwin();
  modes.restore();
  // Stops us even where the shell's job control would discard a SIGTSTP; execution
  // goes on here after SIGCONT, and the next drawing brings the library back.
  raise(SIGSTOP);
  // endwin() turned the keypad's application mode off, and the library's resumption
  // does not turn it on again (its own key reading would, but the program reads the
  // bytes itself); the arrows need it back.
  keypad(stdscr, TRUE);
}

void Terminal::Backend::fit_to_window() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

void Terminal::Backend::wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return;
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (fds[0].revents & POLLIN) {
    read_input();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    hang_up();
  }
}

// Reads what poll() found waiting; never blocks, since at least one byte is there.
void Terminal::Backend::read_input() {
  char bytes[512];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The end of input, or EIO: the terminal has gone away.
  if (n == 0 || (n < 0 && errno == EIO)) hang_up();
  if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
  input.feed(std::string_view(bytes, static_cast<std::size_t>(n)), Clock::now());
  // Keys typed under the notice act on nothing: the user cannot see what they would do.
  if (painter.notice_shown()) input.discard();
}

}  // namespace tabscope
