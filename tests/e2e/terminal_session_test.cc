// The terminal the program runs on as a session sees it: standard input that is not the
// controlling terminal (under setsid) is refused; a terminal without an alternate
// screen is left cleared; a calling script stops when Ctrl-C ends the program; a start
// in the background waits for fg.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/program_screens.h"
#include "e2e/pty_terminal.h"
#include "e2e/signal_death.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

// A folder with the one table T.DBF.
struct OneTable {
  TempDir dir;
  OneTable() { test::write_table(dir.file("T.DBF"), {{"NAME", 'C', 10, 0}}, 2); }
};

bool blank(const PtyTerminal& pty) {
  for (int r = 0; r < pty.rows(); ++r) {
    if (pty.row_text(r).find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

TEST(TerminalSession, UnderSetsidItRefusesOnOneLineAndExits1) {
  OneTable folder;
  PtyTerminal pty({.argv = {"/usr/bin/setsid", "--wait", TABSCOPE_BIN}, .cwd = folder.dir.path()});
  const auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->signaled);
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(pty.wait_text(0, 0, "tabscope: standard input is not the controlling terminal"))
      << pty.screen_text();
  EXPECT_EQ(pty.row_text(1).find_first_not_of(' '), std::string::npos) << pty.screen_text();
}

struct ExitCase {
  const char* name;
  std::string term;
  Scheme scheme;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class LeftAtExit : public ::testing::TestWithParam<ExitCase> {};

// vt100 and linux have no alternate screen to leave: the program clears the screen;
// xterm's alternate screen gives back what stood before.
TEST_P(LeftAtExit, TheTerminalIsBlankWithTheCursorAtTheTop) {
  OneTable folder;
  PtyTerminal pty({.argv = {TABSCOPE_BIN}, .term = GetParam().term, .cwd = folder.dir.path()});
  const Look look = GetParam().scheme.look;
  ASSERT_TRUE(wait_for_screen(pty, picker_screen(GetParam().scheme, {"T.DBF"}, 0, 0), look));
  pty.key(Key::kEscape);
  const auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(blank(pty)) << pty.screen_text();
  EXPECT_EQ(pty.cursor().row, 0);
  EXPECT_EQ(pty.cursor().col, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, LeftAtExit,
                         ::testing::Values(ExitCase{"Vt100", "vt100", kMonoScheme},
                                           ExitCase{"Vt220", "vt220", kMonoScheme},
                                           ExitCase{"Linux", "linux", kEightColorScheme},
                                           ExitCase{"Xterm", "xterm-256color", kColorScheme}),
                         [](const auto& info) { return std::string(info.param.name); });

// A script goes on after the program ends normally, and stops when Ctrl-C ends it, as it
// does for any other program.
TEST(TerminalSession, AScriptStopsAtCtrlCAndGoesOnAfterEscape) {
  for (const bool interrupted : {false, true}) {
    OneTable folder;
    PtyTerminal pty({.argv = {"/bin/bash", "-c", "\"$0\"; echo after", TABSCOPE_BIN},
                     .cwd = folder.dir.path()});
    ASSERT_TRUE(wait_for_screen(pty, picker_screen(kColorScheme, {"T.DBF"}, 0, 0), Look::kColor));
    if (interrupted) {
      pty.send("\x03");
      EXPECT_TRUE(died_by(pty, SIGINT));
      EXPECT_EQ(pty.screen_text().find("after"), std::string::npos) << pty.screen_text();
    } else {
      pty.key(Key::kEscape);
      EXPECT_TRUE(pty.wait_text(0, 0, "after")) << pty.screen_text();
      const auto status = pty.wait_exit();
      ASSERT_TRUE(status);
      EXPECT_EQ(status->code, 0);
    }
  }
}

bool screen_has(const PtyTerminal& pty, const std::string& text) {
  return pty.screen_text().find(text) != std::string::npos;
}

int prompts(const PtyTerminal& pty) {
  const std::string text = pty.screen_text();
  int n = 0;
  for (auto at = text.find("ready> "); at != std::string::npos; at = text.find("ready> ", at + 1)) {
    ++n;
  }
  return n;
}

// Started in the background from an interactive shell, the program stops until `fg`
// brings it to the foreground, and then runs as usual.
TEST(TerminalSession, StartedInTheBackgroundItRunsAfterFg) {
  OneTable folder;
  PtyTerminal pty({.argv = {"/bin/bash", "--norc", "--noprofile", "-i"},
                   .env = {{"PS1", "ready> "}},
                   .cwd = folder.dir.path()});
  ASSERT_TRUE(pty.wait_until([&] { return screen_has(pty, "ready> "); })) << pty.screen_text();
  pty.send(std::string(TABSCOPE_BIN) + " &\r");
  ASSERT_TRUE(pty.wait_until([&] { return screen_has(pty, "[1] "); })) << pty.screen_text();
  pty.send("fg\r");
  ASSERT_TRUE(wait_for_screen(pty, picker_screen(kColorScheme, {"T.DBF"}, 0, 0), Look::kColor));
  pty.key(Key::kEscape);
  // The shell's third prompt, after the command line and fg: the program has ended.
  ASSERT_TRUE(pty.wait_until([&] { return prompts(pty) == 3; })) << pty.screen_text();
  pty.send("echo status $?\r");
  EXPECT_TRUE(pty.wait_until([&] { return screen_has(pty, "status 0"); })) << pty.screen_text();
  pty.send("exit\r");
  const auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace tabscope::e2e
