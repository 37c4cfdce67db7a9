// The size the program works with is the terminal's, from the terminal: any window, up
// to the largest a terminal can report, starts it and costs what one a row and a column
// larger than the screen costs; LINES
// and COLUMNS change nothing. The emulated screen stays 80 x 25 while the pty reports
// the huge sizes: the program draws only there.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "e2e/program_run.h"
#include "e2e/size_notice.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

struct WindowCase {
  int rows;
  int cols;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.cols << "x" << c.rows;
}

constexpr WindowCase kHugeWindows[] = {{32768, 80}, {25, 32768}, {40000, 40000}, {65535, 65535}};

void add_tables(const TempDir& dir) {
  test::write_table(dir.file("A.DBF"), {{"NAME", 'C', 10, 0}});
  test::write_table(dir.file("B.DBF"), {{"AMOUNT", 'N', 9, 2}});
}

// The picker is drawn and the cursor stands on its bar.
bool picker_ready(const PtyTerminal& pty) {
  const VTermPos at = pty.cursor();
  return picker_shown(pty) && at.row == kFirstListRow && at.col == 50;
}

// What a start costs up to the picker on a window a little larger than the screen (the
// blanks beyond it black).
std::size_t picker_bytes(const TempDir& dir) {
  auto pty = start_tabscope({.dir = dir.path(), .rows = 26, .cols = 81});
  EXPECT_TRUE(pty->wait_until([&] { return picker_ready(*pty); })) << pty->screen_text();
  const std::size_t bytes = pty->bytes_received();
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
  return bytes;
}

// Sets the window size of the program's terminal, as a terminal emulator does: the
// program gets SIGWINCH, the emulated screen keeps its size.
void set_window(const PtyTerminal& pty, WindowCase size) {
  std::array<char, 256> slave{};
  const std::string fd0 = "/proc/" + std::to_string(pty.pid()) + "/fd/0";
  const ssize_t n = readlink(fd0.c_str(), slave.data(), slave.size() - 1);
  ASSERT_GT(n, 0) << fd0;
  const int fd = open(slave.data(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << slave.data();
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.cols);
  EXPECT_EQ(ioctl(fd, TIOCSWINSZ, &ws), 0);
  close(fd);
}

class HugeWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HugeWindow, AtStartDrawsTheScreenForWhatA26x81OneCosts) {
  TempDir dir;
  add_tables(dir);
  const std::size_t normal = picker_bytes(dir);
  const std::string stty = "stty rows " + std::to_string(GetParam().rows) + " cols " +
                           std::to_string(GetParam().cols) + " && exec \"$0\"";
  auto pty = start_tabscope({.dir = dir.path(), .run_through = {"sh", "-c", stty}});
  ASSERT_TRUE(pty->wait_until([&] { return picker_ready(*pty); })) << pty->screen_text();
  EXPECT_LE(pty->bytes_received(), normal + 32);
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
}

TEST_P(HugeWindow, ByAResizeRedrawsForWhatA26x81OneCosts) {
  TempDir dir;
  add_tables(dir);
  auto pty = start_at_picker({.dir = dir.path()});
  ASSERT_NE(pty, nullptr);
  ASSERT_TRUE(pty->wait_until([&] { return picker_ready(*pty); })) << pty->screen_text();
  std::size_t redraw[2] = {};
  const WindowCase sizes[2] = {{26, 81}, GetParam()};
  for (int i = 0; i < 2; ++i) {
    const std::size_t before = pty->bytes_received();
    set_window(*pty, sizes[i]);
    ASSERT_TRUE(pty->wait_until([&] {
      return pty->bytes_received() > before && picker_ready(*pty);
    })) << pty->screen_text();
    redraw[i] = pty->bytes_received() - before;
  }
  EXPECT_LE(redraw[1], redraw[0] + 32);
  // The program goes on as on any window.
  ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
  EXPECT_TRUE(reply_prompt_shown(*pty)) << pty->screen_text();
  EXPECT_EQ(answer_no(*pty), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeWindow, ::testing::ValuesIn(kHugeWindows),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

// LINES and COLUMNS, whatever they say, neither make a small terminal large nor a large
// one small.
TEST(WindowSize, LinesAndColumnsChangeNothing) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    int rows;
    int cols;
    bool notice;
  } cases[] = {
      {{{"LINES", "25"}, {"COLUMNS", "80"}}, 10, 40, true},
      {{{"LINES", "10"}}, 25, 80, false},
      {{{"COLUMNS", "40"}}, 25, 80, false},
      {{{"LINES", "40000"}, {"COLUMNS", "40000"}}, 25, 80, false},
  };
  TempDir dir;
  add_tables(dir);
  for (const Case& c : cases) {
    auto pty = start_tabscope({.dir = dir.path(), .rows = c.rows, .cols = c.cols, .env = c.env});
    if (c.notice) {
      EXPECT_TRUE(pty->wait_until([&] { return notice_shown(*pty); })) << pty->screen_text();
      pty->send("\x03");
      EXPECT_EQ(exit_code(*pty), 128 + SIGINT);
    } else {
      EXPECT_TRUE(pty->wait_until([&] { return picker_ready(*pty); })) << pty->screen_text();
      pty->key(Key::kEscape);
      EXPECT_EQ(exit_code(*pty), 0);
    }
  }
}

}  // namespace
}  // namespace tabscope::e2e
