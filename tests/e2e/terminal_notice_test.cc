// The real program on a terminal made too small while it waits: the notice says what
// size it needs and has and that Ctrl-C quits; keys typed under it act on nothing, and
// the right size again brings back exactly the screen that waited.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/signal_death.h"
#include "e2e/size_notice.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

std::vector<ShownField> numbered(int n) {
  std::vector<ShownField> fields;
  for (int k = 1; k <= n; ++k) fields.push_back({"F" + std::to_string(k), 'N', 4});
  return fields;
}

class SizeNotice : public ProgramTest {
 protected:
  // Makes the terminal too small, types `keys` under the notice, and makes it right.
  void type_under_the_notice(const std::string& keys) {
    pty().resize(20, 60);
    ASSERT_TRUE(pty().wait_text(0, 0, "tabscope needs at least 80x24; this terminal is 60x20."))
        << pty().screen_text();
    ASSERT_TRUE(pty().wait_text(1, 0, "Ctrl-C quits.")) << pty().screen_text();
    pty().send(keys);
    // Another size under the notice: the keys have been read by the time it is drawn.
    pty().resize(12, 40);
    ASSERT_TRUE(pty().wait_until([&] { return notice_shown(pty()); })) << pty().screen_text();
    pty().resize(25, 80);
  }
};

TEST_F(SizeNotice, KeysTypedUnderItAtThePickerActOnNothing) {
  add_table("A.DBF", numbered(3));
  add_table("B.DBF", numbered(3));
  ASSERT_TRUE(start());
  const std::vector<std::string> names = dbf_names(dir());
  type_under_the_notice("\x1b[B\r \x1b");  // Down, Enter, Space, Escape
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 0, 0), Look::kColor));
  pty().key(Key::kDown);
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 0, 1), Look::kColor));
  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(SizeNotice, KeysTypedUnderItAtThePageWaitTurnNoPage) {
  const ShownTable table = add_table("P.DBF", numbered(120));
  ASSERT_TRUE(start());
  pty().key(Key::kEnter);
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 1), Look::kColor));
  type_under_the_notice(" x\r");
  EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 1), Look::kColor));
  pty().send(" ");
  EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 2), Look::kColor));
  pty().send("\x03");
  EXPECT_TRUE(died_by(pty(), SIGINT));
}

// Started on a terminal too small, as narrow as one or two columns or one row short,
// it shows the notice in the room there is, the cursor after its last word (on the last
// column where that line is full).
TEST(SizeNoticeAtStart, FitsAnySizeWithTheCursorAfterItsLastWord) {
  const struct {
    int rows, cols;
  } sizes[] = {{23, 80}, {24, 79}, {20, 60}, {10, 30}, {6, 2}, {3, 1}, {1, 1}, {1, 80}, {40, 2}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    test::TempDir dir;
    auto pty = start_tabscope({.dir = dir.path(), .rows = size.rows, .cols = size.cols});
    const std::vector<std::string> lines = notice_lines(size.rows, size.cols);
    ASSERT_FALSE(lines.empty());
    const int row = static_cast<int>(lines.size()) - 1;
    const int col = std::min(static_cast<int>(lines.back().size()), size.cols - 1);
    EXPECT_TRUE(pty->wait_until([&] {
      return notice_shown(*pty) && pty->cursor().row == row && pty->cursor().col == col;
    })) << pty->screen_text()
        << "cursor at " << pty->cursor().row << "," << pty->cursor().col;
    pty->send("\x03");
    EXPECT_TRUE(died_by(*pty, SIGINT));
  }
}

TEST_F(SizeNotice, CtrlCQuitsUnderIt) {
  const ShownTable table = add_table("P.DBF", numbered(120));
  ASSERT_TRUE(start());
  pty().key(Key::kEnter);
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 1), Look::kColor));
  pty().resize(10, 30);
  ASSERT_TRUE(pty().wait_until([&] { return notice_shown(pty()); })) << pty().screen_text();
  pty().send("\x03");
  EXPECT_TRUE(died_by(pty(), SIGINT));
}

}  // namespace
}  // namespace tabscope::e2e
