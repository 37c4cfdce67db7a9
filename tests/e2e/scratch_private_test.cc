// The scratch table of the real program is private and read back through the descriptor
// it was written with: while a table's structure is shown, TEMP.DBF has mode 0600 even
// under an empty umask, and the whole pass opens it exactly once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

// 120 fields: three pages, so the program waits on the first with the scratch table made.
std::vector<ShownField> three_pages_of_fields() {
  std::vector<ShownField> fields;
  for (int k = 1; k <= 120; ++k) fields.push_back({"F" + std::to_string(k), 'N', 5});
  return fields;
}

// Turns the remaining pages and answers N.
void finish_pass(PtyTerminal& pty, const ShownTable& table) {
  for (int page = 2; page <= pages_of(static_cast<int>(table.fields.size())); ++page) {
    pty.send(" ");
    ASSERT_TRUE(wait_for_screen(pty, structure_screen(kColorScheme, table, page), Look::kColor))
        << "page " << page;
  }
  pty.send("n");
}

class ScratchPrivate : public ProgramTest {};

TEST_F(ScratchPrivate, ModeIs0600WhileTheStructureIsShown) {
  const ShownTable table = add_table("OPEN.DBF", three_pages_of_fields(), 3);
  ASSERT_EQ(::chmod((dir() + "/OPEN.DBF").c_str(), 0666), 0);
  // The program inherits the empty umask: only its own mode keeps the table private.
  const mode_t mask = ::umask(0);
  const ::testing::AssertionResult started = start();
  ::umask(mask);
  ASSERT_TRUE(started);
  choose("OPEN.DBF");
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 1), Look::kColor));
  struct stat st {};
  ASSERT_EQ(::lstat((dir() + "/TEMP.DBF").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
  finish_pass(pty(), table);
  expect_exit(0);
}

// Every open or openat call of the trace whose path names TEMP.DBF.
std::vector<std::string> opens_of_scratch(const std::string& trace_file) {
  std::ifstream in(trace_file);
  std::vector<std::string> opens;
  for (std::string line; std::getline(in, line);) {
    if (line.find("open") != std::string::npos && line.find("\"TEMP.DBF\"") != std::string::npos) {
      opens.push_back(line);
    }
  }
  return opens;
}

TEST_F(ScratchPrivate, OpenedExactlyOncePerPass) {
  const ShownTable table = add_table("OPEN.DBF", three_pages_of_fields(), 3);
  const FolderContents before = folder_contents(dir());
  test::TempDir trace_dir;
  const std::string trace = trace_dir.file("trace");
  PtyTerminal pty({.argv = {system_program("strace"), "-f", "-e", "trace=open,openat", "-o", trace,
                            TABSCOPE_BIN},
                   .cwd = dir()});
  ASSERT_TRUE(wait_for_screen(pty, picker_screen(kColorScheme, {"OPEN.DBF"}, 0, 0), Look::kColor));
  pty.key(Key::kEnter);
  ASSERT_TRUE(wait_for_screen(pty, structure_screen(kColorScheme, table, 1), Look::kColor));
  finish_pass(pty, table);
  const std::optional<ExitStatus> status = pty.wait_exit();
  ASSERT_TRUE(status) << pty.screen_text();
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(same_folder(before, folder_contents(dir())));

  const std::vector<std::string> opens = opens_of_scratch(trace);
  ASSERT_EQ(opens.size(), 1u) << ::testing::PrintToString(opens);
  for (const char* flag : {"O_RDWR", "O_CREAT", "O_EXCL", "O_NOFOLLOW", "0600"}) {
    EXPECT_NE(opens[0].find(flag), std::string::npos) << flag << " in " << opens[0];
  }
}

}  // namespace
}  // namespace tabscope::e2e
