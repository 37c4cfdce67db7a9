// A real xterm under Xvfb shows what libvterm shows: the picker and a page of three
// columns, cell by cell (glyph, colours, bold, underline, reverse). xterm's screen is
// read back with its print-immediate action, which writes every cell with its
// attributes as escape sequences; those are read through the same emulator as the
// program's own output. Cells that were erased rather than written are left out of the
// dump (xterm keeps their colours but does not print them): there only the glyph, a
// blank, is compared. Skipped, with the reason, where xterm, Xvfb or xdotool is missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr const char* kTerm = "xterm-256color";
constexpr int kRows = 25;
constexpr int kCols = 80;

std::optional<std::string> find_program(const std::string& name) {
  const std::string path = system_program(name);
  if (path.find('/') == std::string::npos) return std::nullopt;
  return path;
}

// A child process, killed and reaped when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        int out_fd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (out_fd >= 0) dup2(out_fd, 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Waits, checking every few milliseconds, until `done` holds or `deadline` passes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return trimmed(out.substr(0, out.find('\n')));
}

// Xvfb on a display it chooses itself, and an xterm on it running tabscope in `dir`.
class XtermSession {
 public:
  XtermSession(const std::string& xvfb, const std::string& xterm, const std::string& xdotool,
               const std::string& dir, const std::string& dumps)
      : xdotool_(xdotool) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    server_.emplace(std::vector<std::string>{xvfb, "-displayfd", "3", "-screen", "0", "800x600x24",
                                             "-nolisten", "tcp"},
                    std::vector<std::string>{}, pipe_fds[1]);
    close(pipe_fds[1]);
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    const std::string program = "cd '" + dir + "' && exec '" + TABSCOPE_BIN + "'";
    xterm_.emplace(
        std::vector<std::string>{xterm, "-geometry", "80x25", "-u8", "-tn", kTerm, "-xrm",
                                 "XTerm*printFileImmediate: " + dumps + "/screen", "-xrm",
                                 "XTerm*printModeImmediate: 2", "-xrm",
                                 "XTerm*printOptsImmediate: 1", "-xrm",
                                 "XTerm*VT100.translations: #override <Key>F12: print-immediate()",
                                 "-e", "/bin/sh", "-c", program},
        std::vector<std::string>{"DISPLAY=" + display_, "LANG=C.UTF-8"});
    eventually([&] {
      window_ = run_output(tool("search --class xterm"));
      return !window_.empty();
    });
  }

  bool ready() const { return !window_.empty(); }
  // Types keys (xdotool's names) into the window.
  void keys(const std::string& names) const {
    const std::string command =
        tool("windowfocus --sync " + window_) + " && " + tool("key " + names);
    // What xdotool says counts for nothing: the screen the test waits for next tells
    // whether the keys arrived.
    [[maybe_unused]] const int said = std::system(command.c_str());
  }

 private:
  std::string tool(const std::string& args) const {
    return "DISPLAY=" + display_ + " '" + xdotool_ + "' " + args + " 2>/dev/null";
  }

  std::string xdotool_;
  std::string display_;
  std::string window_;
  std::optional<Child> server_;
  std::optional<Child> xterm_;
};

// Stands in the cells a dump leaves out: xterm prints only the cells that were written,
// not those that were erased (whose colours it keeps but does not print).
constexpr char32_t kNotPrinted = U'\u00A4';

// The cells of xterm's dump, each row read through the emulator on its own.
std::vector<TermCell> emulated(const std::vector<std::string>& rows) {
  PtyTerminal idle({.argv = {"/bin/sleep", "60"}});
  std::string bytes = "\x1b[H\x1b[2J";
  for (int i = 0; i < kRows * kCols; ++i) bytes += utf8(kNotPrinted);
  for (int r = 0; r < kRows; ++r) bytes += "\x1b[0m\x1b[" + std::to_string(r + 1) + ";1H" + rows[r];
  idle.inject_output(bytes);
  std::vector<TermCell> cells;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cells.push_back(idle.cell(r, c));
  }
  return cells;
}

std::vector<TermCell> cells_of(const PtyTerminal& pty) {
  std::vector<TermCell> cells;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cells.push_back(pty.cell(r, c));
  }
  return cells;
}

// The first cell where the two differ, in words; empty when they agree.
std::string difference(const std::vector<TermCell>& want, const std::vector<TermCell>& got) {
  for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const TermCell& w = want[i];
    const TermCell& g = got[i];
    if (w == g || (g.glyph == kNotPrinted && w.glyph == U' ')) continue;
    std::ostringstream out;
    out << "cell " << i / kCols << "," << i % kCols << ": libvterm U+" << std::hex
        << uint32_t(w.glyph) << std::dec << " fg " << w.fg << " bg " << w.bg << " bold " << w.bold
        << ", xterm U+" << std::hex << uint32_t(g.glyph) << std::dec << " fg " << g.fg << " bg "
        << g.bg << " bold " << g.bold;
    return out.str();
  }
  return want.size() == got.size() ? "" : "sizes differ";
}

// The rows of the dump in `dumps` once xterm has written all of them (a line for each,
// ended by CR LF), the file taken out of the folder; empty when there is none yet.
std::vector<std::string> whole_dump(const std::string& dumps) {
  for (const auto& entry : fs::directory_iterator(dumps)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line) && !line.empty() && line.back() == '\r';) {
      line.pop_back();
      rows.push_back(line);
    }
    if (rows.size() < static_cast<std::size_t>(kRows)) continue;
    fs::remove(entry.path());
    rows.erase(rows.begin(), rows.end() - kRows);
    return rows;
  }
  return {};
}

// Dumps xterm's screen until it shows `want` (the screen may still be on its way).
::testing::AssertionResult xterm_shows(const XtermSession& xterm, const std::string& dumps,
                                       const std::vector<TermCell>& want) {
  std::string wrong = "no dump was written";
  // A key xterm takes before it is ready for it is lost: pressed again after a while.
  for (int attempt = 0; attempt < 20; ++attempt) {
    xterm.keys("F12");
    std::vector<std::string> dump;
    if (!eventually([&] { return !(dump = whole_dump(dumps)).empty(); }, kDeadline / 10)) {
      continue;
    }
    wrong = difference(want, emulated(dump));
    if (wrong.empty()) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << wrong;
}

TEST(RealXterm, ShowsThePickerAndAThreeColumnPageAsTheEmulatorDoes) {
  const auto xterm = find_program("xterm");
  const auto xvfb = find_program("Xvfb");
  const auto xdotool = find_program("xdotool");
  if (!xterm || !xvfb || !xdotool) GTEST_SKIP() << "needs xterm, Xvfb and xdotool installed";

  TempDir dir;
  std::vector<DbfField> fields;
  for (int k = 1; k <= 120; ++k) {
    fields.push_back(
        {"FIELD" + std::to_string(k), "CNLD"[k % 4], static_cast<uint8_t>(k % 4 == 2 ? 1 : 10), 0});
  }
  test::write_table(dir.file("MANY.DBF"), fields);

  // What libvterm shows.
  auto pty = start_at_picker({.dir = dir.path(), .term = kTerm});
  ASSERT_NE(pty, nullptr);
  const std::vector<TermCell> picker = cells_of(*pty);
  pty->key(Key::kEnter);
  ASSERT_TRUE(pty->wait_text(kBottomRow, 50, "Press any key to continue..")) << pty->screen_text();
  const std::vector<TermCell> page = cells_of(*pty);
  // Its scratch table goes before xterm's run lists the folder.
  pty->signal(SIGTERM);
  ASSERT_EQ(exit_code(*pty), 128 + SIGTERM);

  // What xterm shows.
  TempDir dumps;
  XtermSession session(*xvfb, *xterm, *xdotool, dir.path(), dumps.path());
  if (!session.ready()) GTEST_SKIP() << "xterm did not start under Xvfb";
  EXPECT_TRUE(xterm_shows(session, dumps.path(), picker));
  session.keys("Return");
  EXPECT_TRUE(xterm_shows(session, dumps.path(), page));
}

}  // namespace
}  // namespace tabscope::e2e
