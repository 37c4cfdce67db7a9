// Signals and terminal events at every place the program waits: the picker, its
// three-second message, the page wait, the reply prompt and the error report. An ending
// signal restores the terminal modes, erases the scratch table and ends the program by
// that signal; a closed terminal ends it as SIGHUP does, without spinning; a terminal
// made too small and then right again, or suspended and resumed, gets exactly the
// screen it had. Every signal of the system whose default action ends a process does
// so; one ignored from the start stays ignored; Ctrl-Z where nobody could resume the
// program does not stop it; a burst of stops and continues leaves it running.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/signal_death.h"
#include "e2e/size_notice.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

struct Wait {
  std::string label;
  std::function<void(const TempDir&)> make;  // the directory's tables
  std::function<bool(PtyTerminal&)> reach;   // brings the program to the wait
  int cursor_row = 0;                        // where the cursor stands during the wait
  int cursor_col = 0;
  bool scratch_exists = false;  // the scratch table stands during the wait
};

// Brings the program to the wait and lets its screen arrive whole: the cursor is moved
// last, when everything else has been sent.
bool reached(PtyTerminal& pty, const Wait& w) {
  return w.reach(pty) && pty.wait_until([&] {
    return pty.cursor().row == w.cursor_row && pty.cursor().col == w.cursor_col;
  });
}

bool at_picker(PtyTerminal& pty) {
  return pty.wait_until([&] { return picker_shown(pty) && !listed_names(pty).empty(); });
}

std::vector<Wait> waits() {
  const std::vector<DbfField> small = {{"NAME", 'C', 10, 0}};
  std::vector<DbfField> paged;
  for (int i = 0; i < 60; ++i) paged.push_back({"F" + std::to_string(i), 'N', 4, 0});
  auto table = [](std::vector<DbfField> fields) {
    return [fields](const TempDir& dir) { test::write_table(dir.file("T.DBF"), fields, 2); };
  };
  return {
      {"Picker", table(small), at_picker, 6, 50},
      {"NoFilesMessage", [](const TempDir&) {},
       [](PtyTerminal& pty) { return pty.wait_text(21, 0, "No matching files for *.dbf"); }, 21,
       27},
      {"PageWait", table(paged),
       [](PtyTerminal& pty) {
         if (!at_picker(pty)) return false;
         pty.key(Key::kEnter);
         return pty.wait_text(kBottomRow, 50, "Press any key to continue..");
       },
       24, 77, true},
      {"ReplyPrompt", table(small),
       [](PtyTerminal& pty) {
         return at_picker(pty) && pick_first(pty) && reply_prompt_shown(pty);
       },
       24, 78},
      {"ErrorReport", table({{"BAD", 'F', 4, 0}}),
       [](PtyTerminal& pty) { return at_picker(pty) && pick_first(pty) && report_shown(pty); }, 0,
       74},
  };
}

Wait wait_named(const std::string& label) {
  for (const Wait& w : waits()) {
    if (w.label == label) return w;
  }
  throw std::invalid_argument("no wait " + label);
}

// Makes the directory for the wait, starts the program there and brings it to the wait;
// null (with the screen in the failure) when it never gets there.
std::unique_ptr<PtyTerminal> start_at(const TempDir& dir, const Wait& w, Launch launch = {}) {
  w.make(dir);
  launch.dir = dir.path();
  auto pty = start_tabscope(launch);
  if (reached(*pty, w)) return pty;
  ADD_FAILURE() << "never reached " << w.label << "\n" << pty->screen_text();
  return nullptr;
}

std::vector<std::string> scratch_files(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("TEMP", 0) == 0) found.push_back(name);
  }
  return found;
}

double cpu_seconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct SignalAtWait {
  Wait wait;
  int sig;  // the signal sent, or typed: SIGINT by Ctrl-C, SIGQUIT by the quit key
  bool typed;
  std::string name;
};

// Left out of the ending signals: SIGKILL cannot be caught, SIGXFSZ is ignored so that a
// write past the limit fails, and after a program fault nothing is safe to run.
bool left_out(int sig) {
  for (int s : {SIGKILL, SIGXFSZ, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS}) {
    if (s == sig) return true;
  }
  return false;
}

// Whether the default action of `sig` ends a process, asked of the kernel: a child
// raises it and the way it ends tells.
bool ends_a_process(int sig) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(sig, SIG_DFL);
    raise(sig);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child) return false;
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

std::string signal_name(int sig) {
  if (sig >= SIGRTMIN) return "Rtmin" + std::to_string(sig - SIGRTMIN);
  std::string name = sigabbrev_np(sig);
  for (std::size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(std::tolower(name[i]));
  return name;
}

// Every signal of the system that ends the program in order, from the kernel's own
// table; numbers the C library keeps for itself cannot be sent to it.
std::vector<int> ending_signals() {
  std::vector<int> found;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    sigset_t probe;
    sigemptyset(&probe);
    if (sigaddset(&probe, sig) == 0 && !left_out(sig) && ends_a_process(sig)) {
      found.push_back(sig);
    }
  }
  return found;
}

std::vector<SignalAtWait> signals_at_waits() {
  std::vector<SignalAtWait> all;
  for (const Wait& w : waits()) {
    all.push_back({w, SIGINT, false, w.label + "_Int"});
    all.push_back({w, SIGTERM, false, w.label + "_Term"});
    all.push_back({w, SIGHUP, false, w.label + "_Hup"});
    all.push_back({w, SIGINT, true, w.label + "_CtrlC"});
  }
  // Every other one where a scratch table stands.
  const Wait page = wait_named("PageWait");
  for (int sig : ending_signals()) {
    if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) continue;
    all.push_back({page, sig, false, page.label + "_" + signal_name(sig)});
  }
  all.push_back({page, SIGQUIT, true, page.label + "_CtrlBackslash"});
  return all;
}

void PrintTo(const SignalAtWait& c, std::ostream* os) {
  *os << c.name;
}

void PrintTo(const Wait& w, std::ostream* os) {
  *os << w.label;
}

class EndingSignal : public ::testing::TestWithParam<SignalAtWait> {};

TEST_P(EndingSignal, RestoresTheTerminalErasesTheScratchTableAndDiesByIt) {
  const SignalAtWait& c = GetParam();
  TempDir dir;
  auto pty = start_at(dir, c.wait);
  ASSERT_NE(pty, nullptr);
  EXPECT_EQ(scratch_files(dir.path()).size(), c.wait.scratch_exists ? 1u : 0u);
  if (c.typed) {
    pty->send(c.sig == SIGINT ? "\x03" : "\x1c");
  } else {
    pty->signal(c.sig);
  }
  EXPECT_TRUE(died_by(*pty, c.sig));
  EXPECT_EQ(scratch_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Waits, EndingSignal, ::testing::ValuesIn(signals_at_waits()),
                         [](const auto& info) { return info.param.name; });

class TerminalEvent : public ::testing::TestWithParam<Wait> {};

// Closes the terminal: the program must end as on SIGHUP, without spinning meanwhile,
// and leave no scratch table in `dir`.
void expect_hang_up_ends_it(PtyTerminal& pty, const TempDir& dir) {
  pty.close_master();
  const std::optional<ExitStatus> status = pty.wait_exit();
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(status->signaled);
  EXPECT_EQ(status->code, SIGHUP);
  EXPECT_LT(cpu_seconds(status->usage), 1.0);
  EXPECT_EQ(scratch_files(dir.path()), std::vector<std::string>{});
}

TEST_P(TerminalEvent, ClosedTerminalEndsTheProgramWithoutSpinning) {
  TempDir dir;
  auto pty = start_at(dir, GetParam());
  ASSERT_NE(pty, nullptr);
  expect_hang_up_ends_it(*pty, dir);
}

struct Shown {
  std::vector<TermCell> cells;
  int cursor_row = 0;
  int cursor_col = 0;
  bool operator==(const Shown&) const = default;
};

Shown shown(const PtyTerminal& pty) {
  Shown s;
  for (int r = 0; r < pty.rows(); ++r) {
    for (int c = 0; c < pty.cols(); ++c) s.cells.push_back(pty.cell(r, c));
  }
  s.cursor_row = pty.cursor().row;
  s.cursor_col = pty.cursor().col;
  return s;
}

TEST_P(TerminalEvent, TooSmallAndBackRedrawsTheScreenExactly) {
  TempDir dir;
  auto pty = start_at(dir, GetParam());
  ASSERT_NE(pty, nullptr);
  const Shown before = shown(*pty);
  for (const auto& [rows, cols] : {std::pair{20, 60}, {1, 1}, {23, 80}, {25, 79}}) {
    pty->resize(rows, cols);
    ASSERT_TRUE(pty->wait_until([&] { return notice_shown(*pty); })) << pty->screen_text();
  }
  pty->resize(25, 80);
  EXPECT_TRUE(pty->wait_until([&] { return shown(*pty) == before; })) << pty->screen_text();
  pty->signal(SIGTERM);
  EXPECT_EQ(exit_code(*pty), 128 + SIGTERM);
}

// A program suspended when its terminal goes away is not left stopped for ever.
TEST(SuspendedWhenClosed, EndsAndErasesTheScratchTable) {
  TempDir dir;
  // The scratch table stands.
  auto pty = start_at(dir, wait_named("PageWait"), {.job_control = true});
  ASSERT_NE(pty, nullptr);
  pty->send("\x1a");
  ASSERT_TRUE(pty->wait_stopped()) << pty->screen_text();
  expect_hang_up_ends_it(*pty, dir);
}

// A program started on a terminal that is too small shows its picker, once the terminal
// is made right, exactly as if it had started there.
TEST(StartedTooSmall, ThenRightShowsThePickerExactly) {
  TempDir dir;
  const Wait picker = wait_named("Picker");
  auto normal = start_at(dir, picker);
  ASSERT_NE(normal, nullptr);
  const Shown want = shown(*normal);
  normal->key(Key::kEscape);
  ASSERT_EQ(exit_code(*normal), 0);

  auto pty = start_tabscope({.dir = dir.path(), .rows = 24, .cols = 70});
  ASSERT_TRUE(pty->wait_until([&] { return notice_shown(*pty); })) << pty->screen_text();
  pty->resize(25, 80);
  EXPECT_TRUE(pty->wait_until([&] { return shown(*pty) == want; })) << pty->screen_text();
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
}

// Stopped by Ctrl-Z (the program puts the terminal back first) or by SIGSTOP (it cannot
// see that one coming), while another program draws over the screen, hides the cursor
// and leaves its colours and the line-drawing set on: when it goes on, the whole screen is drawn
// again exactly, with the cursor shown where it was.
TEST_P(TerminalEvent, StoppedAndContinuedRedrawsTheScreenExactly) {
  for (const auto& [how, stop] : {std::pair<const char*, std::function<void(PtyTerminal&)>>{
                                      "Ctrl-Z", [](PtyTerminal& pty) { pty.send("\x1a"); }},
                                  {"SIGSTOP", [](PtyTerminal& pty) { pty.signal(SIGSTOP); }}}) {
    SCOPED_TRACE(how);
    TempDir dir;
    auto pty = start_at(dir, GetParam(), {.job_control = true});
    ASSERT_NE(pty, nullptr);
    const Shown before = shown(*pty);
    ASSERT_TRUE(pty->cursor_visible());
    stop(*pty);
    ASSERT_TRUE(pty->wait_stopped()) << pty->screen_text();
    if (std::string(how) == "Ctrl-Z") {
      EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
    }
    pty->inject_output("\x1b[2J\x1b[H\x1b[?25l\x1b[1;7;35m\x1b(0the shell was here\x1b[12;40H");
    pty->signal(SIGCONT);
    EXPECT_TRUE(pty->wait_until([&] { return shown(*pty) == before && pty->cursor_visible(); }))
        << pty->screen_text();
    pty->signal(SIGTERM);
    EXPECT_EQ(exit_code(*pty), 128 + SIGTERM);
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, TerminalEvent, ::testing::ValuesIn(waits()),
                         [](const auto& info) { return info.param.label; });

// Where nobody could resume it, Ctrl-Z does not stop the program, as the kernel does
// not stop an orphaned process group for the terminal's own stop keys: leading its
// session (ssh -t host tabscope), in a new session of its own (setsid -c -w), or run by
// a shell that leads the session without job control (bash -c). It goes on at once and
// answers the next key.
TEST(CtrlZ, DoesNotStopAProgramNobodyCouldResume) {
  const std::pair<const char*, std::vector<std::string>> starts[] = {
      {"LeadingItsSession", {}},
      {"UnderSetsid", {"setsid", "-c", "-w"}},
      // A shell without job control that waits for it: in the shell's process group.
      {"UnderANonInteractiveShell", {"bash", "-c", "\"$0\"; exit $?"}},
  };
  for (const auto& [name, through] : starts) {
    SCOPED_TRACE(name);
    // The terminal is already the controlling one of the harness's session: only root
    // may take it for another.
    if (!through.empty() && through.front() == "setsid" && ::geteuid() != 0) {
      std::printf("%s skipped: only root may take the terminal for a new session\n", name);
      continue;
    }
    TempDir dir;
    auto pty = start_at(dir, wait_named("ReplyPrompt"), {.run_through = through});
    ASSERT_NE(pty, nullptr);
    const Shown before = shown(*pty);
    // Another program's clear comes first, so that only a redraw after the key brings
    // the screen back: cleared after the key, it could land after that redraw.
    pty->inject_output("\x1b[2J");
    pty->send("\x1a");
    // The screen comes back whole (the stop was dropped) and the next key is taken.
    EXPECT_TRUE(pty->wait_until([&] { return shown(*pty) == before; })) << pty->screen_text();
    pty->send("n");
    EXPECT_EQ(exit_code(*pty), 0);
  }
}

// A burst of stops and continues ends with the program running, however the signals
// fall into its reads (a stop and a continue read together are no stop), and a SIGTERM
// after the burst ends it in order.
TEST(StopContinueBurst, LeavesItRunningAndATermEndsIt) {
  TempDir dir;
  auto pty = start_at(dir, wait_named("PageWait"), {.job_control = true});
  ASSERT_NE(pty, nullptr);
  for (int i = 0; i < 200; ++i) {
    pty->signal(SIGTSTP);
    pty->signal(SIGCONT);
  }
  pty->signal(SIGTERM);
  EXPECT_TRUE(died_by(*pty, SIGTERM));
  EXPECT_EQ(scratch_files(dir.path()), std::vector<std::string>{});
}

// A signal ignored when the program starts (nohup) stays ignored.
TEST(IgnoredAtStart, StaysIgnored) {
  TempDir dir;
  auto pty = start_at(dir, wait_named("ReplyPrompt"), {.ignored_signals = "HUP,USR1"});
  ASSERT_NE(pty, nullptr);
  pty->signal(SIGHUP);
  pty->signal(SIGUSR1);
  pty->send("n");
  EXPECT_EQ(exit_code(*pty), 0);
}

}  // namespace
}  // namespace tabscope::e2e
