// The whole program on other terminals: eight colours with bold for the intensity
// (TERM=xterm and TERM=screen), exactly sixteen colours (an entry of the test's own,
// compiled with tic), where every PC colour is shown as it is, and a locale that is not
// UTF-8, where the frames come from the terminal's line-drawing set.
#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

struct TerminalCase {
  const char* name;
  const char* term;
  const char* lang;
  Scheme scheme;
  const char* source = nullptr;  // the terminfo entry to compile first, if any
};

// An xterm of exactly sixteen colours.
constexpr char kSixteenColours[] =
    "tabscope-16|xterm with sixteen colours,\n\tcolors#16, pairs#256, use=xterm-256color,\n";

void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramTerminals : public ProgramTest, public ::testing::WithParamInterface<TerminalCase> {
 protected:
  ::testing::AssertionResult shown(const ExpectedScreen& screen) {
    const TerminalCase& c = GetParam();
    const bool utf8 = std::string(c.lang).find("UTF-8") != std::string::npos;
    return wait_for_screen(pty(), utf8 ? screen : without_utf8(screen), c.scheme.look);
  }
};

TEST_P(ProgramTerminals, ShowThePickerAndEveryKindOfReport) {
  const TerminalCase& c = GetParam();
  std::vector<ShownField> many;
  for (int k = 1; k <= 40; ++k) many.push_back({"M" + std::to_string(k), "CNLDM"[k % 5], 9});
  const ShownTable tables[] = {
      add_table("SMALL.DBF",
                {{"NAME", 'C', 20}, {"AMOUNT", 'N', 9, 2}, {"OK", 'L', 1}, {"DAY", 'D', 8}}, 4),
      add_table("MANY.DBF", many, 2),
  };
  test::TempDir terminfo;
  if (c.source != nullptr) {
    const std::string source = terminfo.file("entry.src");
    const std::string entry = c.source;
    test::write_bytes(source, {entry.begin(), entry.end()});
    const PlainRun tic =
        run_without_terminal({system_program("tic"), "-o", terminfo.path(), source});
    ASSERT_EQ(tic.code, 0) << tic.err;
  }
  set_terminal(c.term, c.lang, c.source != nullptr ? terminfo.path() : "");
  launch(c.scheme);
  const std::vector<std::string> names = dbf_names(dir());
  ASSERT_TRUE(shown(picker_screen(c.scheme, names, 0, 0)));
  for (const ShownTable& table : tables) {
    choose(table.fname);
    EXPECT_TRUE(shown(structure_screen(c.scheme, table, 1))) << table.fname;
    pty().send("y");
    ASSERT_TRUE(shown(picker_screen(c.scheme, names, 0, 0)));
  }
  pty().key(Key::kEscape);
  expect_exit(0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramTerminals,
    ::testing::Values(TerminalCase{"EightColours", "xterm", "C.UTF-8", kEightColorScheme},
                      TerminalCase{"SixteenColours", "tabscope-16", "C.UTF-8", kColorScheme,
                                   kSixteenColours},
                      TerminalCase{"Screen", "screen", "C.UTF-8", kEightColorScheme},
                      TerminalCase{"NotUtf8", "screen-256color", "C", kColorScheme},
                      TerminalCase{"NotUtf8Monochrome", "vt100", "C", kMonoScheme}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabscope::e2e
