// The answer to "VIEW Another (Y/N)?" in the real program: n ends it at once, y and
// Escape start a new pass, a refused character stays in the field, Enter does nothing,
// Backspace and Delete blank the field, and any character of code page 437 can be typed
// into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

// What the program shows once a step's keys are typed.
enum class Shows {
  kNothingNew,      // nothing to see yet: a later step tells
  kQuestion,        // still the question, with `reply` in the field
  kPicker,          // a new pass: the picker, with the bar on the first name
  kFirstReport,     // (after choosing FIRST.DBF in the new pass) its report
  kNoFilesMessage,  // a new pass in a folder emptied meanwhile
  kEnd,             // the program ends, exit code 0
};

struct Step {
  std::string keys;
  Shows shows;
  std::string reply = " ";  // UTF-8: the glyph the field shows
};

struct ReplyCase {
  const char* name;
  std::vector<Step> steps;
  bool empty_the_folder = false;  // both tables go before the first step
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name;
}

const char kEscape[] = "\x1b";
const char kBackspace[] = "\x7f";  // as the terminal's entry names it
const char kCtrlH[] = "\x08";
const char kDelete[] = "\x1b[3~";

const ReplyCase kCases[] = {
    {"NEndsTheProgramWithoutEnter", {{"n", Shows::kEnd}}},
    {"YStartsANewPass", {{"y", Shows::kPicker}, {kEscape, Shows::kEnd}}},
    {"ARefusedLetterStaysInTheFieldUntilY",
     {{"x", Shows::kQuestion, "X"}, {"y", Shows::kPicker}, {kEscape, Shows::kEnd}}},
    // Had Enter ended the question, the letter after it would reach the picker instead.
    {"EnterOnTheEmptyFieldDoesNothing",
     {{"\r", Shows::kNothingNew}, {"q", Shows::kQuestion, "Q"}, {"N", Shows::kEnd}}},
    {"EscapeStartsANewPassLikeY",
     {{kEscape, Shows::kPicker}, {"", Shows::kFirstReport}, {"n", Shows::kEnd}}},
    // No key in the message's three seconds: the Escape that left the question decides.
    {"EscapeThenAMessageWithNoKeyEndsTheProgram",
     {{kEscape, Shows::kNoFilesMessage}, {"", Shows::kEnd}},
     true},
    {"BackspaceBlanksTheField",
     {{"x", Shows::kQuestion, "X"}, {kBackspace, Shows::kQuestion}, {"n", Shows::kEnd}}},
    {"CtrlHBlanksTheField",
     {{"x", Shows::kQuestion, "X"}, {kCtrlH, Shows::kQuestion}, {"n", Shows::kEnd}}},
    {"DeleteBlanksTheField",
     {{"x", Shows::kQuestion, "X"}, {kDelete, Shows::kQuestion}, {"n", Shows::kEnd}}},
    // U+00A0 is byte FFh, the last of code page 437: refused, but typed.
    {"ANoBreakSpaceIsTyped", {{"\xC2\xA0", Shows::kQuestion, "\xC2\xA0"}, {"n", Shows::kEnd}}},
};

class ProgramReply : public ProgramTest, public ::testing::WithParamInterface<ReplyCase> {
 protected:
  // Starts over two tables and views the second; true once its report asks the question.
  ::testing::AssertionResult at_the_question() {
    add_table("FIRST.DBF", {{"CODE", 'C', 4}});
    table_ =
        add_table("SECOND.DBF", {{"NAME", 'C', 12}, {"PRICE", 'N', 8, 2}, {"PAID", 'L', 1}}, 2);
    if (::testing::AssertionResult started = start(); !started) return started;
    choose("SECOND.DBF");
    return asks(" ");
  }

  // The report of the second table with `reply` in the reply field.
  ::testing::AssertionResult asks(const std::string& reply) {
    ExpectedScreen screen = structure_screen(kColorScheme, table_, 1, ' ');
    screen.put(kBottomRow, 78, reply, kColorScheme.c_cyan_enhanced);
    return wait_for_screen(pty(), screen, Look::kColor);
  }

  ::testing::AssertionResult shows(const Step& step) {
    switch (step.shows) {
      case Shows::kNothingNew:
        return ::testing::AssertionSuccess();
      case Shows::kQuestion:
        return asks(step.reply);
      case Shows::kPicker:
        return wait_for_screen(pty(), picker_screen(kColorScheme, dbf_names(dir()), 0, 0),
                               Look::kColor);
      case Shows::kFirstReport:
        choose("FIRST.DBF");  // the new pass works as the first did
        return wait_for_screen(
            pty(), structure_screen(kColorScheme, {"FIRST.DBF", {{"CODE", 'C', 4}}, 0}, 1),
            Look::kColor);
      case Shows::kNoFilesMessage:
        return wait_for_screen(pty(),
                               picker_message_screen(kColorScheme, "No matching files for *.dbf"),
                               Look::kColor);
      case Shows::kEnd:
        expect_exit(0);
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no such step";
  }

  ShownTable table_;
};

TEST_P(ProgramReply, AnswersAsTyped) {
  const ReplyCase& c = GetParam();
  ASSERT_TRUE(at_the_question());
  if (c.empty_the_folder) {
    remove_file("FIRST.DBF");
    remove_file("SECOND.DBF");
  }
  for (const Step& step : c.steps) {
    pty().send(step.keys);
    ASSERT_TRUE(shows(step)) << "after " << ::testing::PrintToString(step.keys);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramReply, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabscope::e2e
