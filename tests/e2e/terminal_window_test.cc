// The real program on a terminal of exactly 24 rows: at every wait it shows 24 rows of
// what it shows on 25, cell by cell with their colours and the cursor: rows 1-24 while
// the cursor stands on the bottom row (the page wait, the summary and its question),
// rows 0-23 otherwise (the picker, the error report), in colour and in monochrome.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

// A screen as read back.
struct Capture {
  std::vector<std::vector<TermCell>> rows;
  VTermPos cursor{};
};

Capture capture(const PtyTerminal& pty) {
  Capture c;
  for (int r = 0; r < pty.rows(); ++r) {
    c.rows.emplace_back();
    for (int col = 0; col < pty.cols(); ++col) c.rows.back().push_back(pty.cell(r, col));
  }
  c.cursor = pty.cursor();
  return c;
}

// Whether `pty` shows rows top, top+1 ... of `full` on all its rows, the cursor with them.
::testing::AssertionResult shows_window(const PtyTerminal& pty, const Capture& full, int top) {
  int wrong = 0;
  std::string first;
  for (int r = 0; r < pty.rows(); ++r) {
    for (int c = 0; c < pty.cols(); ++c) {
      if (pty.cell(r, c) == full.rows.at(top + r).at(c)) continue;
      if (wrong++ == 0) first = "(" + std::to_string(r) + "," + std::to_string(c) + ")";
    }
  }
  const VTermPos got = pty.cursor();
  const bool cursor_right = got.row == full.cursor.row - top && got.col == full.cursor.col;
  if (wrong == 0 && cursor_right) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << wrong << " cells differ, the first at " << first << "; cursor at (" << got.row << ","
         << got.col << ") for (" << full.cursor.row << "," << full.cursor.col << ") on 25 rows\n"
         << pty.screen_text();
}

bool cursor_at(const PtyTerminal& pty, int row, int col) {
  return pty.cursor().row == row && pty.cursor().col == col;
}

// Moves the bar from the first entry to `name` and presses Enter.
void choose(PtyTerminal& pty, const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) break;
    pty.key(Key::kDown);
  }
  pty.key(Key::kEnter);
}

struct Stage {
  const char* name;
  std::function<void(PtyTerminal&, const std::vector<std::string>&)> act;  // gets there
  std::function<bool(const PtyTerminal&)> reached;  // on 25 rows: all of it is shown
  int top;                                          // the model row on top on 24 rows
};

bool at_picker(const PtyTerminal& pty) {
  return picker_shown(pty) && !listed_names(pty).empty() && cursor_at(pty, 6, 50);
}

std::vector<Stage> stages() {
  return {
      {"Picker", [](PtyTerminal&, const std::vector<std::string>&) {}, at_picker, 0},
      {"PageWait", [](PtyTerminal& p, const auto& names) { choose(p, names, "PAGED.DBF"); },
       [](const PtyTerminal& p) {
         return cells_text(p, kBottomRow, 50, 27) == "Press any key to continue.." &&
                cursor_at(p, 24, 77);
       },
       1},
      {"SummaryAndReply", [](PtyTerminal& p, const auto&) { p.send(" "); },
       [](const PtyTerminal& p) { return reply_prompt_shown(p) && cursor_at(p, 24, 78); }, 1},
      {"PickerAgain", [](PtyTerminal& p, const auto&) { p.send("y"); }, at_picker, 0},
      {"ErrorReport", [](PtyTerminal& p, const auto& names) { choose(p, names, "BAD.DBF"); },
       [](const PtyTerminal& p) { return report_shown(p) && cursor_at(p, 0, 74); }, 0},
  };
}

struct LookCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name;
}

class TwentyFourRows : public ::testing::TestWithParam<LookCase> {};

TEST_P(TwentyFourRows, ShowTheRowsInUseOfTheScreenAtEveryWait) {
  test::TempDir dir;
  std::vector<DbfField> paged;
  for (int i = 1; i <= 60; ++i) paged.push_back({"F" + std::to_string(i), 'N', 4, 0});
  test::write_table(dir.file("PAGED.DBF"), paged, 3);
  test::write_table(dir.file("BAD.DBF"), {{"BAD", 'F', 4, 0}}, 1);
  const std::vector<std::string> names = dbf_names(dir.path());
  const FolderContents before = folder_contents(dir.path());

  const std::vector<Stage> all = stages();
  auto full = start_tabscope({.dir = dir.path(), .env = GetParam().env});
  std::vector<Capture> want;
  for (const Stage& stage : all) {
    stage.act(*full, names);
    ASSERT_TRUE(full->wait_until([&] { return stage.reached(*full); })) << stage.name << "\n"
                                                                        << full->screen_text();
    want.push_back(capture(*full));
  }
  full->send("q");
  ASSERT_EQ(exit_code(*full), 0);

  auto window = start_tabscope({.dir = dir.path(), .rows = 24, .env = GetParam().env});
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Stage& stage = all[k];
    stage.act(*window, names);
    window->wait_until(
        [&] { return static_cast<bool>(shows_window(*window, want[k], stage.top)); });
    ASSERT_TRUE(shows_window(*window, want[k], stage.top)) << stage.name;
  }
  window->send("q");
  EXPECT_EQ(exit_code(*window), 0);
  EXPECT_EQ(folder_contents(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Looks, TwentyFourRows,
                         ::testing::Values(LookCase{"Color", {}},
                                           LookCase{"Mono", {{"NO_COLOR", "1"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabscope::e2e
