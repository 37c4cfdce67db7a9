// tabscope itself in a real terminal, and the words its end-to-end tests speak: starting
// the binary in a folder (as root, as the user "nobody" so that permission bits apply on
// machines that test as root, under a file size limit, in any terminal size, type and
// locale); reading the picker, the error report, the summary and the reply prompt back
// from the screen; picking a table, answering, waiting for the exit; and what a folder
// holds, so that a test can show that nothing in it changed.
//
// ProgramTest is the fixture over a folder of tables that each test makes: it writes the
// tables, starts the binary there (80 x 25, xterm-256color, C.UTF-8), and checks after
// every test that the folder holds exactly what it held before the program started,
// byte for byte, so no scratch table is ever left behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/program_screens.h"
#include "e2e/pty_terminal.h"
#include "support/as_nobody.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {

// ---- Starting the program

struct Launch {
  std::string dir = {};                                // the working directory
  bool as_nobody = false;                              // drop root for nobody:nogroup before exec
  std::optional<long> file_size_limit = std::nullopt;  // RLIMIT_FSIZE in bytes
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::vector<std::pair<std::string, std::string>> env = {};  // as PtyOptions::env
  std::vector<std::string> args = {};                         // tabscope's arguments
  bool job_control = false;                                   // as PtyOptions::job_control
  std::string ignored_signals = "";           // "HUP,USR1": ignored from the start, as under nohup
  std::vector<std::string> run_through = {};  // a command that starts it: {"setsid", "-c"}
};

using test::system_program;

// Why "nobody" cannot run tabscope in `dir` ("" when it can), as test::as_nobody says.
// A test that runs as nobody skips with it first; a run as nobody that cannot be throws.
std::string why_nobody_cannot_run(const std::string& dir);

// `argv`, in which TABSCOPE_BIN stands for the program, run as nobody in `dir`; throws
// std::runtime_error when nobody cannot run it there.
std::vector<std::string> nobodys_argv(const std::vector<std::string>& argv, const std::string& dir);

// Starts tabscope as `launch` says, without waiting for anything.
std::unique_ptr<PtyTerminal> start_tabscope(const Launch& launch);

// ---- Reading the screen

inline constexpr int kHintRow = 22;
inline constexpr int kFirstListRow = 6;
inline constexpr int kLastListRow = 19;
inline constexpr int kBottomRow = 24;
inline constexpr std::string_view kHint = "Cursor up/down, CR to select, ESC to exit";
inline constexpr std::string_view kPrompt = "VIEW Another (Y/N)?";
inline constexpr std::string_view kQuit = "QUIT? (Q/A/I) ";
inline constexpr std::string_view kProcLine = "proc:TABSCOPE line:";

// `s` without its leading and trailing blanks.
std::string trimmed(std::string s);

// The `n` UTF-8 characters of `row` from column `col` (every cell is one character).
std::string cells_text(const PtyTerminal& pty, int row, int col, int n);

// The picker's hint line is shown.
bool picker_shown(const PtyTerminal& pty);

// The names in the list rows, as shown (trimmed), top to bottom.
std::vector<std::string> listed_names(const PtyTerminal& pty);

// Row 0 holds an error report: "proc:TABSCOPE line:" and the question at column 60.
bool report_shown(const PtyTerminal& pty);

// What row 0 says after "proc:TABSCOPE line:N", up to the question (trailing blanks
// dropped); "" when no report is shown or the statement number is missing.
std::string report_message(const PtyTerminal& pty);

// "VIEW Another (Y/N)?" stands on the bottom row.
bool reply_prompt_shown(const PtyTerminal& pty);

// The summary line up to its record count (columns 0-45), trimmed.
std::string summary_text(const PtyTerminal& pty);

// The summary line up to its record count, as the program writes it.
std::string summary(int total, int memo, const std::string& records);

// ---- Driving it

// Starts the program and waits for its picker; the pty is null when it never came.
std::unique_ptr<PtyTerminal> start_at_picker(const Launch& launch);

// Enter on the highlighted (first) name, then waits until either an error report or
// the reply prompt is shown.
bool pick_first(PtyTerminal& pty);

// Waits until the entry shown as `shown` is listed, moves the bar down to it and presses
// Enter, then waits as pick_first does. False when the name is never listed. (A screen
// is read back while it is being sent, so only the rows above a row seen are final.)
bool pick_named(PtyTerminal& pty, const std::string& shown);

// Answers I to each error report until the reply prompt comes; the messages of the
// reports answered are appended to `messages`. False if the prompt never comes.
bool ignore_reports(PtyTerminal& pty, std::vector<std::string>& messages);

// Waits for the program to end: its exit code (128 + n after signal n), or -1 when it
// does not end.
int exit_code(PtyTerminal& pty);

// Answers N to the reply prompt and waits for the exit code.
int answer_no(PtyTerminal& pty);

// ---- What a folder holds

// One directory entry as found: its bytes (a regular file's content, "-> target" for a
// symlink, "<other>" for anything else) and its inode, so that a file replaced by a copy
// shows too.
struct FolderEntry {
  std::vector<uint8_t> bytes;
  ino_t inode = 0;
  bool operator==(const FolderEntry&) const = default;
};
void PrintTo(const FolderEntry& entry, std::ostream* os);

// Every name in a folder (without "." and "..") with what it holds.
using FolderContents = std::map<std::string, FolderEntry>;
FolderContents folder_contents(const std::string& dir);

// Success when `now` is `before`; else the names that are new, changed or gone.
::testing::AssertionResult same_folder(const FolderContents& before, const FolderContents& now);

// The names the picker lists for "*.dbf": the regular files whose extension is DBF in
// any case, not hidden, in the directory's own order.
std::vector<std::string> dbf_names(const std::string& dir);

// A table as its file says: the record count and the field descriptors, read here
// without the program's own decoder.
ShownTable read_shown_table(const std::string& path, const std::string& fname);

// ---- The fixture

class ProgramTest : public ::testing::Test {
 protected:
  const std::string& dir() const { return dir_.path(); }

  // Writes the table `name` (a memo file beside it when a field is M, unless
  // `with_memo_file` is false; `odd` as for write_table) and returns what a pass should
  // show of it.
  ShownTable add_table(const std::string& name, const std::vector<ShownField>& fields,
                       uint32_t records = 0, bool with_memo_file = true,
                       const test::DbfOddities& odd = {});

  // Notes what the folder holds, starts tabscope there and waits for the picker over
  // the folder's tables with the bar on the first one.
  ::testing::AssertionResult start(const Scheme& scheme = kColorScheme);
  // The terminal type and locale of the next start (xterm-256color and C.UTF-8 else);
  // `terminfo`: a folder of compiled entries to look in first (TERMINFO), or "".
  void set_terminal(std::string term, std::string lang, std::string terminfo = "");
  // Notes what the folder holds and starts tabscope there, without waiting.
  void launch(const Scheme& scheme = kColorScheme);
  // Removes the file `name` from the folder while the program runs, as another user of
  // the folder might, and from what the folder must hold at the end.
  void remove_file(const std::string& name);
  PtyTerminal& pty() { return *pty_; }

  // Moves the bar from the first entry to `name` and chooses it.
  void choose(const std::string& name);

  // Waits for the program to end and checks its exit code and that the terminal modes
  // are as they were before it started.
  void expect_exit(int code);

  // No scratch table is in the folder now: it holds what it held when the program was
  // started, byte for byte.
  ::testing::AssertionResult folder_as_before() const;

  void TearDown() override;

 private:
  tabscope::test::TempDir dir_;
  FolderContents before_;
  bool started_ = false;
  std::string term_ = "xterm-256color";
  std::string lang_ = "C.UTF-8";
  std::string terminfo_;
  std::unique_ptr<PtyTerminal> pty_;
};

}  // namespace tabscope::e2e
