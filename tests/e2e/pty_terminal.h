// Runs a program in a real pseudo-terminal and reads its screen back through libvterm,
// for end-to-end tests: start it with a terminal type, environment, directory and size;
// send keys and signals; wait for a condition on the screen; inspect every cell; resize;
// close the terminal; wait for the exit status.
//
// Every wait takes a generous deadline that only ends a failing test; nothing waits for
// a fixed time. One PtyTerminal at a time per process (it takes SIGCHLD for itself).
//
//   PtyTerminal pty({.argv = {TABSCOPE_BIN}, .cwd = dir});
//   ASSERT_TRUE(pty.wait_text(4, 31, "Database Directory")) << pty.screen_text();
//   pty.key(Key::kDown);
//   pty.send("\r");
//   EXPECT_EQ(pc_attr_sixteen(pty.cell(5, 31)), 0x30);
//   pty.key(Key::kEscape);
//   EXPECT_EQ(pty.wait_exit()->code, 0);
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabscope::e2e {

using namespace std::chrono_literals;

// Long enough for a loaded machine; reached only when a test is failing.
inline constexpr std::chrono::milliseconds kDeadline = 20s;

struct PtyOptions {
  std::vector<std::string> argv;  // the program and its arguments
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";  // LANG; LC_ALL and the other LC_ variables are unset
  // Further variables on top of the clean environment (PATH, HOME, TERM, LANG); a
  // variable may be set to the empty string.
  std::vector<std::pair<std::string, std::string>> env = {};
  std::filesystem::path cwd = {};  // empty: the test's own directory
  int rows = 25;
  int cols = 80;
  // false: the program leads the pty's session, as under ssh -t or setsid, where its
  // process group is orphaned and the kernel drops the terminal's stop signals. true: it
  // runs as a job-control shell runs it, in a foreground process group of its own in a
  // session led by another process, so that Ctrl-Z stops it.
  bool job_control = false;
};

// A terminal colour as the program set it.
inline constexpr int kDefaultColor = -1;  // the terminal's own default colour
inline constexpr int kRgbColor = -2;      // a direct colour (not a palette index)

struct TermCell {
  char32_t glyph = U' ';   // a blank for an empty cell
  int fg = kDefaultColor;  // palette index 0-255, or one of the two above
  int bg = kDefaultColor;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const TermCell&) const = default;
};

struct ExitStatus {
  bool signaled = false;  // killed by a signal rather than exiting
  int code = 0;           // the exit code, or the signal number when signaled
  rusage usage{};         // the child's resource use (CPU time)
};

// Keys as a terminal sends them in its current modes (application cursor keys, keypad).
enum class Key {
  kUp,
  kDown,
  kLeft,
  kRight,
  kEnter,
  kKeypadEnter,
  kEscape,
  kTab,
  kBackspace,
  kInsert,
  kDelete,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
};

class PtyTerminal {
 public:
  // Starts the program; throws std::runtime_error if the pty or the process fails.
  explicit PtyTerminal(const PtyOptions& options);
  // Kills the program if it still runs, and reaps it.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t pid() const { return pid_; }

  // Input.
  void send(std::string_view bytes);
  void key(Key k);
  void function_key(int n);  // F1 .. F12
  void signal(int sig);
  // Changes the window size (the program gets SIGWINCH) and the emulated screen's.
  void resize(int rows, int cols);
  // Feeds `bytes` to the emulated screen as if the program had written them (to stand
  // for another program drawing on the terminal).
  void inject_output(std::string_view bytes);
  // Closes the master side: the program's terminal hangs up.
  void close_master();

  // Reads what the program wrote until `done` holds; false when the deadline passes or
  // the program ends first (with `done` still false).
  bool wait_until(const std::function<bool()>& done,
                  std::chrono::milliseconds deadline = kDeadline);
  // Waits until `text` (UTF-8) stands at (row, col).
  bool wait_text(int row, int col, std::string_view text,
                 std::chrono::milliseconds deadline = kDeadline);
  // Waits until the program stops (job control), reading its output meanwhile.
  bool wait_stopped(std::chrono::milliseconds deadline = kDeadline);
  // Waits until the program ends; nullopt when the deadline passes.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds deadline = kDeadline);

  // The screen as last read.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  TermCell cell(int row, int col) const;
  std::string row_text(int row) const;  // UTF-8, trailing blanks kept
  std::string screen_text() const;      // every row, for failure messages
  VTermPos cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  // The terminal modes of the pty as they stand now (also after the program ended, until
  // close_master()).
  termios modes() const;
  // How many bytes the program has written so far, to tell how much a change redrew.
  std::size_t bytes_received() const { return bytes_received_; }
  // The modes the pty had before the program started.
  const termios& initial_modes() const { return initial_modes_; }

 private:
  friend struct PtyCallbacks;
  void pump(int timeout_ms);
  void read_output();
  void reap(bool block);
  void write_all(std::string_view bytes);
  void send_key_bytes();
  void start_as_job(const PtyOptions& options, int slave);

  int master_ = -1;
  int child_events_ = -1;  // signalfd for SIGCHLD
  pid_t pid_ = -1;
  pid_t session_leader_ = -1;  // with job control: the session's leader and the placeholder
  pid_t group_keeper_ = -1;    // that keeps the program's process group from being orphaned
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int cols_ = 0;
  bool cursor_visible_ = true;
  termios initial_modes_{};
  std::size_t bytes_received_ = 0;
  std::string key_bytes_;       // what the emulator sends, gathered for one write
  bool output_closed_ = false;  // the program's side of the pty is closed
  bool stopped_ = false;
  std::optional<ExitStatus> exit_;
};

// The result of a program run with no terminal at all (stdin from /dev/null).
struct PlainRun {
  int code = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};
PlainRun run_without_terminal(const std::vector<std::string>& argv);

// The PC attribute that a cell's colours map back to, in each colour mode (see the
// program's rendering rules). nullopt when the cell's colours do not come from any.
std::optional<int> pc_attr_sixteen(const TermCell& cell);
std::optional<int> pc_attr_eight(const TermCell& cell);

// The UTF-8 text of a code point.
std::string utf8(char32_t cp);

// Whether two sets of terminal modes agree in everything a program may change and must
// put back: the input, output, control and local flags, the line discipline, the control
// characters and both speeds.
bool same_modes(const termios& a, const termios& b);

}  // namespace tabscope::e2e
