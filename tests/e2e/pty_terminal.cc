/*
 * Puts a program on a pseudo-terminal and keeps an emulated screen in step with what it writes.
 * The constructor forks the child, directly or through start_as_job(), and sets up libvterm. After
 * that the waits drive everything: wait_until() and wait_exit() call pump(), which polls the pty
 * and the SIGCHLD descriptor, feeds output to the emulator through read_output() and records state
 * changes through reap(). Between waits, cell() and the cursor functions see the screen as last
 * pumped. Keys and the emulator's own replies both gather in key_bytes_ before they are written to
 * the master.
 */
#include "e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/utf8.h"

namespace tabscope::e2e {

namespace {
// Swaps bits 0 and 2: ANSI numbers have red in bit 0 and blue in bit 2, PC attributes the other
// way round. Red 1 becomes 4 and cyan 6 becomes 3.
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse

// Reports errno, so it has to be called before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

sigset_t child_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  return set;
}

// In the child, before exec: nothing of the test's signal set-up may leak into it.
void reset_signals() {
  // An exec keeps the signal mask and ignored signals, so without this the program would start
  // with the SIGCHLD that the constructor blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
}

// Ends in _exit on failure, so that the forked copy does not run the test's exit handlers: 126 for
// a failed set-up, 127 for a failed exec. execve does not search PATH, so argv[0] must be a path.
[[noreturn]] void exec_child(const PtyOptions& options) {
  reset_signals();
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp",
                                  "TERM=" + options.term, "LANG=" + options.lang};
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  // The pointers lead into the strings of env, so env must be complete first; a later push_back
  // could move them.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

void set_flags(int fd, int status_flags) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | status_flags) != 0) fail("fcntl");
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) fail("fcntl");
}

// Rounds up, so that 0 means the time is over: with 0.3 ms left it gives 1, where rounding down
// would make the callers give up early.
int millis_left(std::chrono::steady_clock::time_point end) {
  const auto left = end - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The default flag comes first because libvterm sets it on top of an indexed or RGB colour, which
// would otherwise be reported as such.
int color_number(const VTermColor& color, bool is_default) {
  if (is_default) return kDefaultColor;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return kRgbColor;
}
}  // namespace

std::string utf8(char32_t cp) {
  return utf8_encode(cp);
}

struct PtyCallbacks {
  // Collected and sent with one write: a key's sequence split across writes could reach
  // the program after its Escape delay and read as Escape and characters.
  static void output(const char* bytes, size_t len, void* user) {
    static_cast<PtyTerminal*>(user)->key_bytes_.append(bytes, len);
  }
  // Keeps the cursor's visibility and drops other properties; 1 tells libvterm that the property
  // was handled.
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<PtyTerminal*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
};

PtyTerminal::PtyTerminal(const PtyOptions& options) : rows_(options.rows), cols_(options.cols) {
  // A signalfd receives only blocked signals, and the block must precede the fork so that the end
  // of a short-lived child is not missed.
  const sigset_t sigchld = child_signal();
  if (sigprocmask(SIG_BLOCK, &sigchld, nullptr) != 0) fail("sigprocmask");
  child_events_ = signalfd(-1, &sigchld, SFD_NONBLOCK | SFD_CLOEXEC);
  if (child_events_ < 0) fail("signalfd");

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  // Read before the fork, while the program cannot have changed the modes yet.
  if (tcgetattr(slave, &initial_modes_) != 0) fail("tcgetattr");
  if (options.job_control) {
    start_as_job(options, slave);
  } else {
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
      // openpty sets no close-on-exec flag; a master left open in the program would keep the
      // terminal from hanging up when the test closes its own.
      close(master_);
      if (login_tty(slave) != 0) _exit(126);
      exec_child(options);
    }
  }
  // While this process held the slave open, reading the master would not report that the program's
  // side has closed.
  close(slave);
  // read_output() drains until EAGAIN and would block on a master without O_NONBLOCK.
  set_flags(master_, O_NONBLOCK);

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer, not a copy.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &PtyCallbacks::settermprop,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

namespace {
// Runs only in forked children, hence _exit instead of an exception. So small a pipe write is
// atomic, and the numbers cannot mix.
void write_pid(int fd, pid_t pid) {
  if (write(fd, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) _exit(126);
}

pid_t read_pid(int fd) {
  pid_t pid = -1;
  if (read(fd, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) return -1;
  return pid;
}

// The placeholder of the program's process group: alive, and deaf to the terminal's
// signals, until it is killed.
[[noreturn]] void keep_group() {
  // SIGKILL cannot be ignored, which is how the destructor ends this process.
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_IGN);
  for (;;) pause();
}
}  // namespace

// The session leader A (a child of ours) puts the placeholder C into a new process group
// and makes that the terminal's foreground; a short-lived child X of A starts the program
// B in that group and ends, so that B, orphaned, becomes our child (we are its subreaper).
// C's parent A stands in the same session, outside the group: the group is not orphaned.
void PtyTerminal::start_as_job(const PtyOptions& options, int slave) {
  // Must be set before the program loses its parent; otherwise it would pass to another reaper and
  // wait4() on pid_ would fail.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) fail("prctl");
  int pids[2];
  if (pipe2(pids, O_CLOEXEC) != 0) fail("pipe");
  session_leader_ = fork();
  if (session_leader_ < 0) fail("fork");
  if (session_leader_ == 0) {
    close(master_);
    close(pids[0]);
    reset_signals();
    if (login_tty(slave) != 0) _exit(126);
    const pid_t keeper = fork();
    if (keeper == 0) keep_group();
    // The group exists and holds the foreground before the program is forked, so the program can
    // join it and read the terminal from its first instruction.
    if (keeper < 0 || setpgid(keeper, keeper) != 0 || tcsetpgrp(STDIN_FILENO, keeper) != 0) {
      _exit(126);
    }
    write_pid(pids[1], keeper);
    const pid_t starter = fork();
    if (starter == 0) {
      const pid_t program = fork();
      if (program == 0) {
        if (setpgid(0, keeper) != 0) _exit(126);
        exec_child(options);
      }
      // Sent before the starter ends, and the leader waits for that end before it writes its 0, so
      // the reader gets keeper, program, 0 in that order. A failed fork sends -1, which the reader
      // rejects.
      write_pid(pids[1], program);
      _exit(0);
    }
    while (waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
    write_pid(pids[1], 0);  // the program is ours to wait for now
    close(pids[1]);
    // Keeps the leader alive as long as the placeholder is; wait() fails with ECHILD once no child
    // is left.
    while (wait(nullptr) >= 0 || errno == EINTR) {
    }
    _exit(0);
  }
  close(pids[1]);
  group_keeper_ = read_pid(pids[0]);
  pid_ = read_pid(pids[0]);
  const pid_t ready = read_pid(pids[0]);
  close(pids[0]);
  // A short read sets no errno, so one is supplied for the message.
  if (group_keeper_ <= 0 || pid_ <= 0 || ready != 0) {
    errno = ECHILD;
    fail("starting the program as a job");
  }
}

PtyTerminal::~PtyTerminal() {
  // Once exit_ is set the pid has been reaped and may belong to another process, so it must not be
  // killed.
  if (!exit_) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (session_leader_ > 0) {
    kill(group_keeper_, SIGKILL);
    kill(session_leader_, SIGKILL);
    while (waitpid(session_leader_, nullptr, 0) < 0 && errno == EINTR) {
    }
    waitpid(group_keeper_, nullptr, 0);  // ours, should the leader have gone first
  }
  if (master_ >= 0) close(master_);
  close(child_events_);
  vterm_free(vt_);
  const sigset_t sigchld = child_signal();
  sigprocmask(SIG_UNBLOCK, &sigchld, nullptr);
}

// Copes with partial writes and, when the pty's input buffer is full, waits for room. After
// close_master() the bytes are dropped silently.
void PtyTerminal::write_all(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd = {master_, POLLOUT, 0};
      poll(&fd, 1, static_cast<int>(kDeadline.count()));
    } else if (n < 0 && errno != EINTR) {
      fail("write to the pty");
    }
  }
}

void PtyTerminal::send(std::string_view bytes) {
  write_all(bytes);
}

void PtyTerminal::inject_output(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  key_bytes_.clear();  // answers to another program's queries are not this one's input
}

void PtyTerminal::key(Key k) {
  // Indexed by the value of Key, so both lists must keep the same order: kEscape is 6 and finds
  // VTERM_KEY_ESCAPE. libvterm picks the sequence for the current modes and hands it to
  // PtyCallbacks::output during the call.
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_UP,       VTERM_KEY_DOWN,   VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_ENTER,
      VTERM_KEY_KP_ENTER, VTERM_KEY_ESCAPE, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_INS,
      VTERM_KEY_DEL,      VTERM_KEY_HOME,   VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
  };
  vterm_keyboard_key(vt_, kKeys[static_cast<int>(k)], VTERM_MOD_NONE);
  send_key_bytes();
}

void PtyTerminal::send_key_bytes() {
  const std::string bytes = std::move(key_bytes_);
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  key_bytes_.clear();
  write_all(bytes);
}

void PtyTerminal::function_key(int n) {
  vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
  send_key_bytes();
}

void PtyTerminal::signal(int sig) {
  if (kill(pid_, sig) != 0) fail("kill");
}

// Needs the master open. The kernel signals the foreground process group, and the emulated screen
// changes size at once, before the program has redrawn.
void PtyTerminal::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

// May be called twice. With master_ at -1, pump() watches only the child and modes() throws.
void PtyTerminal::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyTerminal::read_output() {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      bytes_received_ += static_cast<std::size_t>(n);
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
      send_key_bytes();  // the emulator's answers to queries, if any
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      // From here on pump() leaves the master out of its poll, which would otherwise return at
      // once each time and spin.
      output_closed_ = true;  // EIO or end of file: the program's side is closed
      return;
    }
  }
}

// Without `block`, takes in every pending stop, continue or exit and returns when there is none;
// with it, waits for the program's end. After the exit is recorded the pid must not be waited for
// again, so callers check exit_ first.
void PtyTerminal::reap(bool block) {
  for (;;) {
    int status = 0;
    rusage usage{};
    const int flags = block ? 0 : (WNOHANG | WUNTRACED | WCONTINUED);
    const pid_t got = wait4(pid_, &status, flags, &usage);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (WIFSTOPPED(status)) {
      stopped_ = true;
    } else if (WIFCONTINUED(status)) {
      stopped_ = false;
    } else {
      const bool signaled = WIFSIGNALED(status);
      // An exit with 3 gives {false, 3}, a death by SIGKILL {true, 9}.
      exit_ = ExitStatus{signaled, signaled ? WTERMSIG(status) : WEXITSTATUS(status), usage};
      return;
    }
    if (block) return;
  }
}

// One round of work: waits up to `timeout_ms` for output or a child event, then updates the screen
// and the program's state.
void PtyTerminal::pump(int timeout_ms) {
  pollfd fds[2] = {{child_events_, POLLIN, 0}, {master_, POLLIN, 0}};
  const nfds_t count = master_ >= 0 && !output_closed_ ? 2 : 1;
  if (poll(fds, count, timeout_ms) < 0 && errno != EINTR) fail("poll");
  if (count == 2 && fds[1].revents != 0) read_output();
  if (fds[0].revents != 0) {
    signalfd_siginfo info;
    // The descriptor stays readable until emptied. The contents are ignored because several
    // SIGCHLDs can merge into one; reap() asks for the actual state.
    while (read(child_events_, &info, sizeof info) > 0) {
    }
  }
  if (!exit_) reap(false);
}

bool PtyTerminal::wait_until(const std::function<bool()>& done,
                             std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the first pump and again after each one, so a condition that already holds
    // returns at once and output from the last round still counts.
    if (done()) return true;
    // An exit alone is not enough to give up, as the program's last output may still be waiting in
    // the pty.
    if (exit_ && (master_ < 0 || output_closed_)) return false;
    const int left = millis_left(end);
    if (left == 0) return false;
    pump(left);
  }
}

bool PtyTerminal::wait_text(int row, int col, std::string_view text,
                            std::chrono::milliseconds deadline) {
  return wait_until(
      [&] {
        std::string from;
        for (int c = col; c < cols_; ++c) from += utf8(cell(row, c).glyph);
        // Compares bytes as a prefix of the row from `col` on; text that would run past the right
        // edge does not match.
        return from.compare(0, text.size(), text) == 0;
      },
      deadline);
}

bool PtyTerminal::wait_stopped(std::chrono::milliseconds deadline) {
  return wait_until([&] { return stopped_; }, deadline);
}

// Returns as soon as the exit is known, without waiting for the end of the output as wait_until()
// does. Later calls give the same status.
std::optional<ExitStatus> PtyTerminal::wait_exit(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!exit_) {
    const int left = millis_left(end);
    if (left == 0) return std::nullopt;
    pump(left);
  }
  return exit_;
}

TermCell PtyTerminal::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  TermCell out;
  // libvterm marks an empty cell with 0. Only the first code point is kept, so combining marks are
  // left out.
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.fg = color_number(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  out.bg = color_number(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  out.bold = c.attrs.bold != 0;
  out.underline = c.attrs.underline != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

std::string PtyTerminal::row_text(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) out += utf8(cell(row, c).glyph);
  return out;
}

std::string PtyTerminal::screen_text() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += row_text(r) + "\n";
  return out;
}

VTermPos PtyTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

// Linux answers on the master with the modes of the program's side, so this works after the
// program has closed it.
termios PtyTerminal::modes() const {
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) != 0) fail("tcgetattr");
  return t;
}

// Goes field by field, since memcmp would also compare padding bytes.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// Default and direct colours are negative and give nullopt. Foreground 14 on 0 gives 0x0B, and 0
// on 6 gives 0x30; a background from 8 up sets bit 7, so 0 on 9 gives 0xC0.
std::optional<int> pc_attr_sixteen(const TermCell& cell) {
  if (cell.fg < 0 || cell.fg > 15 || cell.bg < 0 || cell.bg > 15) return std::nullopt;
  const int fg = kAnsi[cell.fg & 7] | (cell.fg & 8);
  const int bg = kAnsi[cell.bg & 7];
  return ((cell.bg & 8) ? 0x80 : 0) | bg << 4 | fg;
}

// Bold stands for the intensity bit: bold 6 on 0 gives 0x0B, plain 6 gives 0x03.
std::optional<int> pc_attr_eight(const TermCell& cell) {
  if (cell.fg < 0 || cell.fg > 7 || cell.bg < 0 || cell.bg > 7) return std::nullopt;
  return kAnsi[cell.bg] << 4 | kAnsi[cell.fg] | (cell.bold ? 0x08 : 0);
}

// Collects both streams in one poll loop, so that the child cannot block on one full pipe while
// the other is being read. argv[0] must be a path, and the child inherits the test's environment.
PlainRun run_without_terminal(const std::vector<std::string>& argv) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    reset_signals();
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // With a write end still open here, the reads below would never reach end of file.
  close(out[1]);
  close(err[1]);
  PlainRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    // The deadline applies to each silence, not to the whole run.
    if (poll(fds, 2, static_cast<int>(kDeadline.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buf[1024];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        // poll skips negative descriptors and reports no events for them, so a finished stream is
        // not counted twice.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Follows the shell's convention: death by signal 9 gives 137.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace tabscope::e2e
