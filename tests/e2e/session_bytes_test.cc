// What one scripted session costs in bytes on each kind of terminal: the picker, a
// table of two pages and its summary, N. The figures are pinned, so that the output
// engine's cost cannot grow unseen; where a change makes a session cheaper on purpose,
// its new figures are pinned here with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

struct SessionCase {
  const char* name;
  std::string term;
  std::string lang;
  std::size_t bytes;  // what the program writes from its start to its end
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.name;
}

class SessionBytes : public ProgramTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionBytes, AreWhatTheyWere) {
  const SessionCase& c = GetParam();
  std::vector<ShownField> fields;
  const char types[] = {'C', 'N', 'D', 'L', 'M'};
  for (int k = 1; k <= 60; ++k) {
    const char type = types[k % 5];
    const int len = type == 'D' ? 8 : type == 'L' ? 1 : type == 'M' ? 10 : 3 + k % 17;
    fields.push_back({"FIELD_" + std::to_string(k), type, len, type == 'N' ? k % 3 : 0});
  }
  add_table("SESSION.DBF", fields, 1234);
  int total = 1, memo = 0;
  for (const ShownField& f : fields) (f.type == 'M' ? memo : total) += f.len;
  set_terminal(c.term, c.lang);
  launch();
  ASSERT_TRUE(pty().wait_until([&] { return picker_shown(pty()) && pty().cursor().col == 50; }))
      << pty().screen_text();
  pty().key(Key::kEnter);
  ASSERT_TRUE(pty().wait_text(kBottomRow, 50, "Press any key to continue.."))
      << pty().screen_text();
  pty().send(" ");
  ASSERT_TRUE(pty().wait_until([&] { return reply_prompt_shown(pty()); })) << pty().screen_text();
  EXPECT_EQ(summary_text(pty()), summary(total, memo, "1234"));
  pty().send("n");
  expect_exit(0);
  EXPECT_EQ(pty().bytes_received(), c.bytes) << c.name << ": the session's bytes changed";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SessionBytes,
    ::testing::Values(SessionCase{"xterm_256color", "xterm-256color", "C.UTF-8", 3573},
                      SessionCase{"linux", "linux", "C.UTF-8", 7077},
                      SessionCase{"vt100_NotUtf8", "vt100", "C", 2696},
                      SessionCase{"xterm_mono", "xterm-mono", "C.UTF-8", 2998}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabscope::e2e
