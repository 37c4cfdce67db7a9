// How the terminal backend's output reaches the terminal: a whole screen in a few writes
// rather than one per cursor movement (counted by the kernel, in /proc/PID/io).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

// The number of write system calls `pid` has made, or -1 when the kernel does not say.
long writes_made(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

TEST(TerminalOutput, TheFirstScreenGoesOutInAFewWrites) {
  test::TempDir dir;
  for (int i = 1; i <= 14; ++i) {
    test::write_table(dir.file("T" + std::to_string(i) + ".DBF"), {{"NAME", 'C', 10, 0}});
  }
  const auto pty = start_tabscope({.dir = dir.path()});
  // The cursor goes to the bar's row last, once the whole picker is drawn.
  ASSERT_TRUE(pty->wait_text(kHintRow, 0, kHint)) << pty->screen_text();
  ASSERT_TRUE(pty->wait_until([&] {
    const VTermPos at = pty->cursor();
    return at.row == kFirstListRow && at.col == 50;
  })) << pty->screen_text();
  const long writes = writes_made(pty->pid());
  if (writes < 0) GTEST_SKIP() << "no write count in /proc";
  // Start-up takes a few; the 25 rows of the first screen must not take one each.
  EXPECT_LE(writes, 10);
  pty->key(Key::kEscape);
  EXPECT_EQ(pty->wait_exit()->code, 0);
}

// Whether `pid` has a descriptor open on `path` without blocking (its flags in
// /proc/PID/fdinfo), as the program's own way out to the terminal is.
bool has_nonblocking_fd_on(pid_t pid, const std::string& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  for (int fd = 0; fd < 64; ++fd) {
    char target[256];
    const std::string link = proc + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || std::string(target, static_cast<std::size_t>(n)) != path) continue;
    std::ifstream info(proc + "/fdinfo/" + std::to_string(fd));
    std::string key;
    std::string value;
    while (info >> key >> value) {
      if (key == "flags:" && (std::stol(value, nullptr, 8) & O_NONBLOCK) != 0) return true;
    }
  }
  return false;
}

// A terminal of the test's own besides the program's controlling one: its master side,
// closed at the end.
class SecondTerminal {
 public:
  SecondTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (master_ >= 0 && (grantpt(master_) != 0 || unlockpt(master_) != 0)) {
      close(master_);
      master_ = -1;
    }
    if (master_ < 0) return;
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }
  ~SecondTerminal() {
    if (master_ >= 0) close(master_);
  }
  SecondTerminal(const SecondTerminal&) = delete;
  SecondTerminal& operator=(const SecondTerminal&) = delete;

  bool open() const { return master_ >= 0; }
  std::string name() const { return ptsname(master_); }
  // Reads what the program writes until `text` is among it; false after 20 seconds.
  bool wait_for(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{master_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) != 1) return false;
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) return false;
      received_.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int master_;
  std::string received_;
};

// Standard output on another terminal than the controlling one (a redirection to it):
// the screens go there, through a description of the program's own, and keys still
// come from the controlling terminal.
TEST(TerminalOutput, AScreenOnAnotherTerminalGoesThere) {
  SecondTerminal other;
  if (!other.open()) GTEST_SKIP() << "no second pseudo-terminal";
  test::TempDir dir;
  test::write_table(dir.file("T.DBF"), {{"NAME", 'C', 10, 0}});
  const auto pty = start_tabscope(
      {.dir = dir.path(), .run_through = {"sh", "-c", "exec \"$0\" \"$@\" >" + other.name()}});
  ASSERT_TRUE(other.wait_for("Database Directory"));
  EXPECT_TRUE(has_nonblocking_fd_on(pty->pid(), other.name()));
  EXPECT_EQ(pty->row_text(4).find("Database Directory"), std::string::npos);
  pty->key(Key::kEscape);
  EXPECT_EQ(pty->wait_exit()->code, 0);
}

}  // namespace
}  // namespace tabscope::e2e
