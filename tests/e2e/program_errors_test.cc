// The runtime error report in the real program: what row 0 says for a missing memo
// file, a file that is not a table and a bad type letter; Q and A end the program with
// their exit codes, I goes on to a report of no fields that writes nothing.
#include <gtest/gtest.h>

#include <cctype>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

constexpr char kProc[] = "proc:TABSCOPE line:";

// The statement number of the report of `error` once it stands on row 0; -1 if it
// never does.
int reported_line(PtyTerminal& pty, const std::string& error) {
  int line = -1;
  pty.wait_until([&] {
    const std::string row = pty.row_text(0);
    if (row.rfind(kProc, 0) != 0 || row.compare(60, 14, "QUIT? (Q/A/I) ") != 0) return false;
    std::size_t end = sizeof kProc - 1;
    while (end < row.size() && std::isdigit(static_cast<unsigned char>(row[end]))) ++end;
    if (end == sizeof kProc - 1 || row.compare(end, error.size(), error) != 0) return false;
    line = std::stoi(row.substr(sizeof kProc - 1, end - (sizeof kProc - 1)));
    return true;
  });
  return line;
}

// The screen of the report: cleared after the picker, the stand-by message still there,
// and row 0 blanked and written in the colour that message left current.
ExpectedScreen report_screen(const Scheme& s, int line, const std::string& error) {
  ExpectedScreen screen(s.c_cyan);
  screen.put(11, 18, "Please STAND BY...  Analyzing Database Fields...", s.c_yellow);
  screen.put(0, 0, std::string(kScreenCols, ' '), s.c_yellow);
  screen.put(0, 0, kProc + std::to_string(line) + error, s.c_yellow);
  screen.put(0, 60, "QUIT? (Q/A/I) ", s.c_yellow);
  screen.set_cursor(0, 74);
  return screen;
}

enum class Fault { kMissingMemo, kNotATable, kBadTypeLetter };

struct FaultCase {
  const char* name;
  Fault fault;
  std::string fname;
  std::vector<std::string> errors;  // the reports in turn, each answered I
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramErrors : public ProgramTest {
 protected:
  void add_faulty(const FaultCase& c) {
    add_table("GOOD.DBF", {{"NAME", 'C', 8}});
    switch (c.fault) {
      case Fault::kMissingMemo:
        add_table(c.fname, {{"ID", 'N', 5}, {"TEXT", 'M', 10}}, 1, /*with_memo_file=*/false);
        break;
      case Fault::kNotATable: {
        const std::string text = "This is a letter, not a table.\n";
        tabscope::test::write_bytes(dir() + "/" + c.fname, {text.begin(), text.end()});
        break;
      }
      case Fault::kBadTypeLetter:
        add_table(c.fname, {{"AMOUNT", 'F', 8, 2}}, 1);
        break;
    }
  }

  ::testing::AssertionResult reports(const std::string& error) {
    const int line = reported_line(pty(), error);
    if (line < 0) return ::testing::AssertionFailure() << "no report:\n" << pty().screen_text();
    return wait_for_screen(pty(), report_screen(kColorScheme, line, error), Look::kColor);
  }
};

const FaultCase kMissingMemo = {"MissingMemoFile",
                                Fault::kMissingMemo,
                                "NOTES.DBF",
                                {"  DOS error 2, NOTES.DBT", "  Database error no dbf"}};

class ProgramErrorsIgnored : public ProgramErrors,
                             public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProgramErrorsIgnored, EveryIGoesOnToAReportOfNoFields) {
  const FaultCase& c = GetParam();
  add_faulty(c);
  ASSERT_TRUE(start());
  choose(c.fname);
  for (const std::string& error : c.errors) {
    ASSERT_TRUE(reports(error));
    pty().send("i");
  }
  EXPECT_TRUE(
      wait_for_screen(pty(), structure_screen(kColorScheme, {c.fname, {}, 0}, 1), Look::kColor));
  pty().send("n");
  expect_exit(0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramErrorsIgnored,
    ::testing::Values(
        kMissingMemo,
        FaultCase{"NotATable", Fault::kNotATable, "LETTER.DBF", {"  Database error no dbf"}},
        FaultCase{"BadTypeLetter",
                  Fault::kBadTypeLetter,
                  "ODD.DBF",
                  {"  Database error field type", "  Database error no dbf"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
  const char* name;
  const char* keys;  // other keys first: the report ignores them
  int exit_code;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramErrorsAnswered : public ProgramErrors,
                              public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ProgramErrorsAnswered, EndTheProgramWithTheirExitCode) {
  add_faulty(kMissingMemo);
  ASSERT_TRUE(start());
  choose(kMissingMemo.fname);
  ASSERT_TRUE(reports(kMissingMemo.errors[0]));
  pty().send(GetParam().keys);
  expect_exit(GetParam().exit_code);
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramErrorsAnswered,
                         ::testing::Values(AnswerCase{"Quit", "xQ", 0},
                                           AnswerCase{"QuitLowerCase", "q", 0},
                                           AnswerCase{"Abort", "n\rA", 1},
                                           AnswerCase{"AbortLowerCase", "a", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramErrors, ATableGoneBeforeEnterIsDosError2WithItsName) {
  add_table("GONE.DBF", {{"NAME", 'C', 8}});
  ASSERT_TRUE(start());
  remove_file("GONE.DBF");
  pty().key(Key::kEnter);
  ASSERT_TRUE(reports("  DOS error 2, GONE.DBF"));
  pty().send("i");
  ASSERT_TRUE(reports("  Database error no dbf"));
  pty().send("i");
  EXPECT_TRUE(
      wait_for_screen(pty(), structure_screen(kColorScheme, {"GONE.DBF", {}, 0}, 1), Look::kColor));
  pty().send("n");
  expect_exit(0);
}

TEST_F(ProgramErrors, AKeyDuringTheNoMatchMessageGoesOnToOpenNoName) {
  launch();
  ASSERT_TRUE(wait_for_screen(
      pty(), picker_message_screen(kColorScheme, "No matching files for *.dbf"), Look::kColor));
  pty().send("x");
  ASSERT_TRUE(reports("  DOS error 2, .DBF"));  // the empty name with ".DBF" added
  pty().send("Q");
  expect_exit(0);
}

}  // namespace
}  // namespace tabscope::e2e
