#include "tty/terminal.h"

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
#include "tty/key_input.h"
#include "tty/palette.h"
#include "tty/terminal_output.h"
#include "tty/terminal_render.h"
#include "tty/terminal_signals.h"
#include "tty/terminal_view.h"
#include "tty/terminfo.h"

namespace tabscope {

namespace {
// How long putting the terminal back may wait for room in its output (held by Ctrl-S,
// say) before it gives up on the bytes and restores the modes alone; not at all once an
// update could not go out.
constexpr int kRestoreWaitMs = 1000;

// The terminal modes as they were before the program; put back last of all.
class SavedModes {
 public:
  explicit SavedModes(const termios& modes) : modes_(modes) {}
  ~SavedModes() { restore(); }
  SavedModes(const SavedModes&) = delete;
  SavedModes& operator=(const SavedModes&) = delete;
  // At once, without waiting for output still held to drain. Fails only when the
  // terminal is gone, when there is nothing left to restore.
  void restore() const { tcsetattr(STDIN_FILENO, TCSANOW, &modes_); }
  // The program's modes: keys one by one without echo, CR as typed (Ctrl-C and Ctrl-Z
  // still signals, Ctrl-S and Ctrl-Q still hold and release output); output as sent,
  // so that a line feed moves down only.
  // False when the system refuses (the terminal is gone).
  bool set_program_modes() const {
    termios t = modes_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONOCR | ONLRET);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(STDIN_FILENO, TCSADRAIN, &t) == 0;
  }

 private:
  termios modes_{};
};

// The refusals to start, made apart from the start's own code (which runs at every start,
// while they run at most once): their messages are put together only here.
[[noreturn, gnu::cold, gnu::noinline]] void refuse(const char* reason) {
  throw TerminalError(reason);
}

// "`before`"TERM"`after`", the terminal type quoted.
[[noreturn, gnu::cold, gnu::noinline]] void refuse_type(const char* before, const char* term,
                                                        const char* after) {
  throw TerminalError(std::string(before) + '"' + term + '"' + after);
}

// "`what`: " and why the system refused, from errno.
[[noreturn, gnu::cold, gnu::noinline]] void refuse_by_system(const char* what) {
  const int error = errno;  // before anything else can change it
  throw TerminalError(std::string(what) + ": " + std::strerror(error));
}

// The modes of the terminal on standard input, as they are before the program: reading
// them is what tells a terminal from anything else (as isatty() does), and they are
// kept to be put back at the end.
termios check_terminals() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) refuse("standard input is not a terminal");
  termios out{};
  if (tcgetattr(STDOUT_FILENO, &out) != 0) refuse("standard output is not a terminal");
  // Under setsid the terminal is nobody's: Ctrl-C, Ctrl-Z and resizes would never come,
  // and the shell that owns it would read the same keys. TIOCGSID is tcgetsid's question.
  const pid_t session = getsid(0);
  pid_t terminal_session = -1;
  if (session < 0 || ioctl(STDIN_FILENO, TIOCGSID, &terminal_session) != 0 ||
      terminal_session != session) {
    refuse("standard input is not the controlling terminal");
  }
  return modes;
}

// The entry of $TERM, which must be able to move the cursor; never empty.
std::optional<TerminfoEntry> terminal_entry() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') refuse("TERM is not set");
  std::optional<TerminfoEntry> entry = load_terminfo(term);
  if (!entry) refuse_type("unknown terminal type ", term, "");
  if (entry->caps.cup.empty()) {  // a full screen needs it
    refuse_type("terminal type ", term, " cannot move the cursor");
  }
  return entry;
}

bool locale_is_utf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool no_color_asked() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

ColorMode color_mode(const TerminalCaps& caps) {
  if (no_color_asked() || caps.setaf.empty() || caps.setab.empty()) return ColorMode::kMono;
  if (caps.colors >= 16) return ColorMode::kSixteen;
  if (caps.colors >= 8) return ColorMode::kEight;
  return ColorMode::kMono;
}

// The window's size as the terminal tells it; a side it leaves 0 counts as the least
// the program works on.
WindowSize window_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
  return {size.ws_row > 0 ? size.ws_row : kMinRows, size.ws_col > 0 ? size.ws_col : kMinCols};
}

// The terminal gone ends the program as the hang-up signal does.
[[noreturn]] void hang_up() {
  throw ProgramExit{128 + SIGHUP, SIGHUP};
}
}  // namespace

struct Terminal::Backend {
  // Members are built in this order and torn down in reverse: the terminal's own modes
  // put back first (by the destructor), then the exact modes, then the signal mask.
  SignalSource signals;
  SavedModes modes;
  TerminalOutput output;
  ColorMode mode;
  TerminalPainter painter;
  KeyInput input;
  WindowSize size = window_size();
  bool held = false;  // the last update did not go out whole: the terminal holds its output
  // The set-up, sent in front of the update that follows it: one write less before the
  // first screen, and nothing at all to undo for a program that ends before drawing.
  std::string unsent_start;

  // The entry's strings go to the painter and its keys to the input, without copies.
  Backend(TerminfoEntry&& entry, bool utf8, const termios& saved)
      : modes(saved),
        mode(color_mode(entry.caps)),
        painter(std::move(entry.caps), mode, utf8),
        input(std::move(entry.keys), utf8) {
    if (!modes.set_program_modes()) {
      refuse_by_system("cannot set the terminal modes");
    }
    unsent_start = painter.start();
  }
  ~Backend() { restore_output(); }
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Sends an update; one that cannot go out whole leaves the terminal showing what
  // nobody knows, and the next one draws everything.
  void send(std::string_view bytes) {
    if (unsent_start.empty()) {
      held = !output.send(bytes, signals.fds());
    } else {
      // Until it has gone out whole, the set-up goes in front of every update.
      const std::size_t start_size = unsent_start.size();
      held = !output.send(unsent_start.append(bytes), signals.fds());
      unsent_start.resize(held ? start_size : 0);
    }
    if (held) painter.forget();
  }
  // What puts the terminal back, sent as far as the terminal takes it; nothing where the
  // set-up never went out.
  void restore_output() {
    const auto finish = painter.finish();
    if (!unsent_start.empty()) {
      unsent_start.clear();
      return;
    }
    output.send(finish, signals.fds_without_stop(), held ? 0 : kRestoreWaitMs);
  }
  void take_signals();
  void suspend();
  bool wait_for_input(int timeout_ms);
  void read_input();
};

std::unique_ptr<Terminal> Terminal::start() {
  const termios saved = check_terminals();
  std::setlocale(LC_CTYPE, "");  // only the character set matters to the screen
  const bool utf8 = locale_is_utf8();
  return std::unique_ptr<Terminal>(
      new Terminal(std::make_unique<Backend>(std::move(*terminal_entry()), utf8, saved)));
}

Terminal::Terminal(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Terminal::~Terminal() = default;

bool Terminal::iscolor() const {
  return backend_->mode != ColorMode::kMono;
}

void Terminal::present(const Screen& screen) {
  backend_->send(backend_->painter.present(screen.cells(), screen.cursor(), backend_->size));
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
  // Signals are taken before a key typed ahead, and after a wait that they ended; a wait
  // that only input ended saw none, so the key it read comes before any signal since.
  bool signals_due = backend_->input.holds_input();
  for (;;) {
    if (signals_due) backend_->take_signals();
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
    signals_due = backend_->wait_for_input(timeout_ms);
  }
}

void Terminal::Backend::take_signals() {
  const SignalEvents events = signals.take();
  if (events.ending) throw ProgramExit{128 + *events.ending, *events.ending};
  // The window may have changed while we were stopped.
  const bool resized = events.resized || events.stop;
  if (events.stop) suspend();
  if (resized) size = window_size();
  if (resized || events.continued) send(painter.redraw(size));
}

void Terminal::Backend::suspend() {
  restore_output();
  modes.restore();
  // Execution goes on here after SIGCONT, or at once where the stop is dropped; the
  // redraw that follows shows the screen again.
  signals.stop();
  // Closed while we were stopped: SIGHUP is on its way, and ends the program as it does.
  if (!modes.set_program_modes()) hang_up();
  unsent_start = painter.start();
}

// Waits for input or a signal, reading the input; whether signals may wait to be taken.
bool Terminal::Backend::wait_for_input(int timeout_ms) {
  const WakeFds wake = signals.fds();
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}, {wake[1], POLLIN, 0}};
  const int ready = poll(fds, 3, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return true;
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (fds[0].revents & POLLIN) {
    read_input();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    hang_up();
  }
  return ((fds[1].revents | fds[2].revents) & POLLIN) != 0;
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
  if (painter.notice_shown(size)) input.discard();
}

}  // namespace tabscope
