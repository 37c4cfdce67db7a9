// How the terminal backend's output reaches the terminal: a whole screen in a few writes
// rather than one per cursor movement (counted by the kernel, in /proc/PID/io).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tabscope::e2e
