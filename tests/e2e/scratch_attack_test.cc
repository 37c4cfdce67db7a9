// The scratch table against what may already stand under its name: a file, a symlink
// out of the directory, a dangling symlink, a directory, or the viewed table itself.
// None of them is ever written, replaced or erased and the structure is shown all the
// same; a directory that cannot be written and a write that fails part-way give the DOS
// error report and leave no scratch file behind.
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

const std::vector<DbfField> kFields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}};
const std::string kSummary = summary(19, 0, "3");

struct Squatter {
  std::string label;
  // Puts something under TEMP.DBF in `dir`; `outside` is a directory beyond it.
  std::function<void(const TempDir& dir, const TempDir& outside)> make;
  std::string pick;  // the listed name to view
};

std::vector<Squatter> squatters() {
  return {
      {"RegularFile",
       [](const TempDir& dir, const TempDir&) {
         test::write_bytes(dir.file("TEMP.DBF"), {'m', 'i', 'n', 'e'});
       },
       "T.DBF"},
      {"SymlinkOutOfTheDirectory",
       [](const TempDir& dir, const TempDir& outside) {
         test::write_bytes(outside.file("precious"), {'k', 'e', 'e', 'p'});
         ASSERT_EQ(::symlink(outside.file("precious").c_str(), dir.file("TEMP.DBF").c_str()), 0);
       },
       "T.DBF"},
      {"DanglingSymlink",
       [](const TempDir& dir, const TempDir& outside) {
         ASSERT_EQ(::symlink(outside.file("nothing").c_str(), dir.file("TEMP.DBF").c_str()), 0);
       },
       "T.DBF"},
      {"Directory",
       [](const TempDir& dir, const TempDir&) {
         ASSERT_EQ(::mkdir(dir.file("TEMP.DBF").c_str(), 0755), 0);
       },
       "T.DBF"},
      {"Fifo",
       [](const TempDir& dir, const TempDir&) {
         ASSERT_EQ(::mkfifo(dir.file("TEMP.DBF").c_str(), 0644), 0);
       },
       "T.DBF"},
      {"TheViewedTable",
       [](const TempDir& dir, const TempDir&) {
         ::unlink(dir.file("T.DBF").c_str());
         test::write_table(dir.file("TEMP.DBF"), kFields, 3);
       },
       "TEMP.DBF"},
      {"TheViewedTableAndTemp1",
       [](const TempDir& dir, const TempDir&) {
         ::unlink(dir.file("T.DBF").c_str());
         test::write_table(dir.file("TEMP.DBF"), kFields, 3);
         test::write_bytes(dir.file("TEMP1.DBF"), {'1'});
       },
       "TEMP.DBF"},
  };
}

void PrintTo(const Squatter& c, std::ostream* os) {
  *os << c.label;
}

class ScratchSquatter : public ::testing::TestWithParam<Squatter> {};

TEST_P(ScratchSquatter, IsNeverTouchedAndTheStructureIsShown) {
  TempDir dir, outside;
  test::write_table(dir.file("T.DBF"), kFields, 3);
  GetParam().make(dir, outside);
  const auto before = folder_contents(dir.path());
  const auto outside_before = folder_contents(outside.path());

  auto pty = start_at_picker({.dir = dir.path()});
  ASSERT_NE(pty, nullptr) << "no picker";
  ASSERT_TRUE(pick_named(*pty, GetParam().pick)) << pty->screen_text();
  ASSERT_TRUE(reply_prompt_shown(*pty)) << pty->screen_text();
  EXPECT_EQ(summary_text(*pty), kSummary);
  // A second pass needs a scratch table again, and must get one as well.
  pty->send("y");
  ASSERT_TRUE(pty->wait_until([&] { return picker_shown(*pty) && !listed_names(*pty).empty(); }));
  ASSERT_TRUE(pick_named(*pty, GetParam().pick)) << pty->screen_text();
  ASSERT_TRUE(reply_prompt_shown(*pty)) << pty->screen_text();
  EXPECT_EQ(summary_text(*pty), kSummary);
  EXPECT_EQ(answer_no(*pty), 0);

  EXPECT_TRUE(same_folder(before, folder_contents(dir.path())));
  EXPECT_TRUE(same_folder(outside_before, folder_contents(outside.path())));
}

INSTANTIATE_TEST_SUITE_P(TempDbf, ScratchSquatter, ::testing::ValuesIn(squatters()),
                         [](const auto& info) { return info.param.label; });

// A file put in the scratch table's place while the structure is shown is not the
// program's to erase, whether the pass ends normally or by a signal.
TEST(ScratchSwapped, ReplacementIsLeftAlone) {
  for (const bool by_signal : {false, true}) {
    TempDir dir;
    std::vector<DbfField> fields;
    for (int i = 0; i < 60; ++i) fields.push_back({"F" + std::to_string(i), 'N', 4, 0});
    test::write_table(dir.file("T.DBF"), fields, 1);
    auto pty = start_at_picker({.dir = dir.path()});
    ASSERT_NE(pty, nullptr) << "no picker";
    pty->key(Key::kEnter);
    ASSERT_TRUE(pty->wait_text(kBottomRow, 50, "Press any key to continue.."))
        << pty->screen_text();
    ASSERT_EQ(::unlink(dir.file("TEMP.DBF").c_str()), 0);
    test::write_bytes(dir.file("TEMP.DBF"), {'t', 'h', 'e', 'i', 'r', 's'});
    const auto swapped = folder_contents(dir.path());
    if (by_signal) {
      pty->signal(SIGTERM);
      EXPECT_EQ(exit_code(*pty), 128 + SIGTERM);
    } else {
      pty->send(" ");
      ASSERT_TRUE(pty->wait_until([&] { return reply_prompt_shown(*pty); })) << pty->screen_text();
      EXPECT_EQ(answer_no(*pty), 0);
    }
    EXPECT_TRUE(same_folder(swapped, folder_contents(dir.path())));
  }
}

// Answers I to the report `want`, then N at the prompt; the program must end with 0.
void ignore_then_end(PtyTerminal& pty, const std::string& want) {
  ASSERT_TRUE(report_shown(pty)) << pty.screen_text();
  std::vector<std::string> messages;
  ASSERT_TRUE(ignore_reports(pty, messages)) << pty.screen_text();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), want);
  EXPECT_EQ(answer_no(pty), 0);
}

TEST(ScratchFailure, ReadOnlyDirectoryIsDosError5AndGoesOnAfterIgnore) {
  TempDir dir;
  test::write_table(dir.file("T.DBF"), kFields, 3);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  if (const std::string why = why_nobody_cannot_run(dir.path()); !why.empty()) GTEST_SKIP() << why;
  const auto before = folder_contents(dir.path());

  auto pty = start_at_picker({.dir = dir.path(), .as_nobody = true});
  ASSERT_NE(pty, nullptr) << "no picker";
  ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
  ignore_then_end(*pty, "  DOS error 5, TEMP.DBF");
  EXPECT_TRUE(same_folder(before, folder_contents(dir.path())));
}

// The header of the scratch table fits under the limit, its records do not.
TEST(ScratchFailure, WriteCutShortIsReportedAndLeavesNoPartialFile) {
  TempDir dir;
  std::vector<DbfField> fields;
  for (int i = 0; i < 40; ++i) fields.push_back({"F" + std::to_string(i), 'N', 5, 0});
  test::write_table(dir.file("T.DBF"), fields, 1);
  const auto before = folder_contents(dir.path());

  auto pty = start_at_picker({.dir = dir.path(), .file_size_limit = 300});
  ASSERT_NE(pty, nullptr) << "no picker";
  ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
  ignore_then_end(*pty, "  DOS error 29, TEMP.DBF");
  EXPECT_TRUE(same_folder(before, folder_contents(dir.path())));
}

}  // namespace
}  // namespace tabscope::e2e
