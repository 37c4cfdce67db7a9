// Output the terminal holds (Ctrl-S, a stalled connection) never keeps the program from
// acting on a signal: an ending signal that comes while a redraw waits for the terminal
// ends it at once, the terminal's modes put back and the scratch table erased.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

std::vector<std::string> scratch_tables(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.rfind("TEMP", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(HeldOutput, AnEndingSignalActsWhileARedrawWaitsForTheTerminal) {
  test::TempDir dir;
  std::vector<DbfField> fields;
  for (int k = 1; k <= 120; ++k) fields.push_back({"F" + std::to_string(k), 'N', 4, 0});
  test::write_table(dir.file("MANY.DBF"), fields);
  auto pty = start_at_picker({.dir = dir.path()});
  ASSERT_NE(pty, nullptr);
  pty->key(Key::kEnter);
  ASSERT_TRUE(pty->wait_text(kBottomRow, 50, "Press any key to continue..")) << pty->screen_text();
  ASSERT_EQ(scratch_tables(dir.path()).size(), 1u);
  pty->send("\x13");    // Ctrl-S: the terminal holds the program's output
  pty->resize(26, 80);  // a redraw, which cannot go out
  pty->signal(SIGTERM);
  const auto status = pty->wait_exit();
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(status->signaled);
  EXPECT_EQ(status->code, SIGTERM);
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  EXPECT_EQ(scratch_tables(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tabscope::e2e
