// tabscope itself in a real terminal, over a folder of tables that each test makes: the
// fixture writes the tables, starts the binary there (80 x 25, xterm-256color,
// C.UTF-8), and checks after every test that the folder holds exactly what it held
// before the program started, byte for byte, so no scratch table is ever left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/program_screens.h"
#include "e2e/pty_terminal.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {

// Every name in a folder with its content ("<other>" for what is not a regular file).
using FolderContents = std::map<std::string, std::vector<uint8_t>>;
FolderContents folder_contents(const std::string& dir);

// The names the picker lists for "*.dbf": the regular files whose extension is DBF in
// any case, not hidden, in the directory's own order.
std::vector<std::string> dbf_names(const std::string& dir);

// A table as its file says: the record count and the field descriptors, read here
// without the program's own decoder.
ShownTable read_shown_table(const std::string& path, const std::string& fname);

class ProgramTest : public ::testing::Test {
 protected:
  const std::string& dir() const { return dir_.path(); }

  // Writes the table `name` (a memo file beside it when a field is M, unless
  // `with_memo_file` is false; `odd` as for write_table) and returns what a pass should
  // show of it.
  ShownTable add_table(const std::string& name, const std::vector<ShownField>& fields,
                       uint32_t records = 0, bool with_memo_file = true,
                       const DbfOddities& odd = {});

  // Notes what the folder holds, starts tabscope there and waits for the picker over
  // the folder's tables with the bar on the first one.
  ::testing::AssertionResult start(const Scheme& scheme = kColorScheme);
  // The terminal type and locale of the next start (xterm-256color and C.UTF-8 else).
  void set_terminal(std::string term, std::string lang);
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
  std::unique_ptr<PtyTerminal> pty_;
};

}  // namespace tabscope::e2e
