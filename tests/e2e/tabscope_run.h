// The real tabscope in a real pty, run inside a fixture directory: started as root, as
// the user "nobody" (so that permission bits apply on machines that test as root) or
// under a file size limit; a listed table picked; the runtime error report read back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_terminal.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {

inline constexpr int kHintRow = 22;
inline constexpr int kFirstListRow = 6;
inline constexpr int kLastListRow = 19;
inline constexpr int kBottomRow = 24;
inline constexpr std::string_view kHint = "Cursor up/down, CR to select, ESC to exit";
inline constexpr std::string_view kPrompt = "VIEW Another (Y/N)?";
inline constexpr std::string_view kQuit = "QUIT? (Q/A/I) ";
inline constexpr std::string_view kProcLine = "proc:TABSCOPE line:";

struct Launch {
  std::string dir;                                     // the working directory
  bool as_nobody = false;                              // drop root for nobody:nogroup before exec
  std::optional<long> file_size_limit = std::nullopt;  // RLIMIT_FSIZE in bytes
  int rows = 25;
  int cols = 80;
};

// The full path of a program on the system's PATH (the harness execs without a search).
inline std::string system_program(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

inline std::unique_ptr<PtyTerminal> start_tabscope(const Launch& launch) {
  PtyOptions options;
  if (launch.as_nobody) {
    options.argv = {system_program("setpriv"), "--reuid=nobody", "--regid=nogroup",
                    "--clear-groups"};
  }
  if (launch.file_size_limit) {
    const std::string limit = std::to_string(*launch.file_size_limit);
    options.argv.insert(options.argv.end(),
                        {system_program("prlimit"), "--fsize=" + limit + ":" + limit});
  }
  options.argv.push_back(TABSCOPE_BIN);
  options.cwd = launch.dir;
  options.rows = launch.rows;
  options.cols = launch.cols;
  return std::make_unique<PtyTerminal>(options);
}

inline std::string trimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  const std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? "" : s.substr(start);
}

// The `n` UTF-8 characters of `row` from column `col` (every cell is one character).
inline std::string cells_text(const PtyTerminal& pty, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n && c < pty.cols(); ++c) out += utf8(pty.cell(row, c).glyph);
  return out;
}

inline bool picker_shown(const PtyTerminal& pty) {
  return cells_text(pty, kHintRow, 0, static_cast<int>(kHint.size())) == kHint;
}

// The names in the list rows, as shown (trimmed), top to bottom.
inline std::vector<std::string> listed_names(const PtyTerminal& pty) {
  std::vector<std::string> names;
  for (int r = kFirstListRow; r <= kLastListRow; ++r) {
    std::string name = trimmed(cells_text(pty, r, 31, 19));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

inline bool report_shown(const PtyTerminal& pty) {
  return cells_text(pty, 0, 60, static_cast<int>(kQuit.size())) == kQuit &&
         cells_text(pty, 0, 0, static_cast<int>(kProcLine.size())) == kProcLine;
}

// What row 0 says after "proc:TABSCOPE line:N", up to the question (trailing blanks
// dropped); "" when no report is shown or the statement number is missing.
inline std::string report_message(const PtyTerminal& pty) {
  if (!report_shown(pty)) return "";
  const std::string row = cells_text(pty, 0, 0, 60);
  std::size_t at = kProcLine.size();
  const std::size_t digits = at;
  while (at < row.size() && std::isdigit(static_cast<unsigned char>(row[at]))) ++at;
  if (at == digits) return "";
  std::string message = row.substr(at);
  return message.substr(0, message.find_last_not_of(' ') + 1);
}

inline bool reply_prompt_shown(const PtyTerminal& pty) {
  return cells_text(pty, kBottomRow, 58, static_cast<int>(kPrompt.size())) == kPrompt;
}

// The summary line up to its record count (columns 0-45), trimmed.
inline std::string summary_text(const PtyTerminal& pty) {
  return trimmed(cells_text(pty, kBottomRow, 0, 46));
}

// The summary line up to its record count, as the program writes it.
inline std::string summary(int total, int memo, const std::string& records) {
  auto right = [](const std::string& t, std::size_t w) {
    return t.size() > w ? std::string(w, '*') : std::string(w - t.size(), ' ') + t;
  };
  return "Bytes Used: " + right(std::to_string(total), 4) + " Plus " +
         right(std::to_string(memo), 3) + " Memo Bytes   " + right(records, 6);
}

// Starts the program and waits for its picker; the pty is null when it never came.
inline std::unique_ptr<PtyTerminal> start_at_picker(const Launch& launch) {
  auto pty = start_tabscope(launch);
  if (!pty->wait_until([&] { return picker_shown(*pty) && !listed_names(*pty).empty(); })) {
    return nullptr;
  }
  return pty;
}

// Enter on the highlighted (first) name, then waits until either an error report or
// the reply prompt is shown.
inline bool pick_first(PtyTerminal& pty) {
  pty.key(Key::kEnter);
  return pty.wait_until([&] { return report_shown(pty) || reply_prompt_shown(pty); });
}

// Answers I to each error report until the reply prompt comes; the messages of the
// reports answered are appended to `messages`. False if the prompt never comes.
inline bool ignore_reports(PtyTerminal& pty, std::vector<std::string>& messages) {
  for (int n = 0; n < 8; ++n) {
    if (reply_prompt_shown(pty)) return true;
    const std::string row0 = pty.row_text(0);
    messages.push_back(report_message(pty));
    pty.send("i");
    const bool moved = pty.wait_until(
        [&] { return reply_prompt_shown(pty) || (report_shown(pty) && pty.row_text(0) != row0); });
    if (!moved) return false;
  }
  return false;
}

// Waits for the program to end: its exit code (128 + n after signal n), or -1 when it
// does not end.
inline int exit_code(PtyTerminal& pty) {
  const std::optional<ExitStatus> status = pty.wait_exit();
  if (!status) return -1;
  return status->signaled ? 128 + status->code : status->code;
}

// Waits until the entry shown as `shown` is listed, moves the bar down to it and presses
// Enter, then waits as pick_first does. False when the name is never listed. (A screen
// is read back while it is being sent, so only the rows above a row seen are final.)
inline bool pick_named(PtyTerminal& pty, const std::string& shown) {
  std::vector<std::string> listed;
  const bool found = pty.wait_until([&] {
    listed = listed_names(pty);
    return picker_shown(pty) && std::find(listed.begin(), listed.end(), shown) != listed.end();
  });
  if (!found) return false;
  const auto at = std::find(listed.begin(), listed.end(), shown);
  for (auto i = listed.begin(); i != at; ++i) pty.key(Key::kDown);
  return pick_first(pty);
}

inline bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// One directory entry as found: what it holds (the bytes of a file, the target of a
// symlink) and its inode, so that a file replaced by a copy shows too.
struct EntryState {
  std::string content;
  ino_t inode = 0;
  bool operator==(const EntryState&) const = default;
};

inline std::map<std::string, EntryState> snapshot(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, EntryState> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    EntryState state;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0) state.inode = st.st_ino;
    if (e.is_symlink()) {
      state.content = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      const std::vector<uint8_t> bytes = test::read_bytes(e.path());
      state.content.assign(bytes.begin(), bytes.end());
    } else {
      state.content = "(not a file)";
    }
    entries[e.path().filename().string()] = state;
  }
  return entries;
}

// Answers N to the reply prompt and waits for the exit code.
inline int answer_no(PtyTerminal& pty) {
  pty.send("n");
  return exit_code(pty);
}

}  // namespace tabscope::e2e
