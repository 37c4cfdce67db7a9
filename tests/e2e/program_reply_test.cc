// The answer to "VIEW Another (Y/N)?" in the real program: n ends it at once, y and
// Escape start a new pass, a refused letter stays in the field, Enter does nothing.
#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

class ProgramReply : public ProgramTest {
 protected:
  // Starts over two tables and views the second; true once its report asks the question.
  ::testing::AssertionResult at_the_question() {
    add_table("FIRST.DBF", {{"CODE", 'C', 4}});
    table_ =
        add_table("SECOND.DBF", {{"NAME", 'C', 12}, {"PRICE", 'N', 8, 2}, {"PAID", 'L', 1}}, 2);
    if (::testing::AssertionResult started = start(); !started) return started;
    choose("SECOND.DBF");
    return asks(' ');
  }

  // The report of the second table with `reply` in the reply field.
  ::testing::AssertionResult asks(char reply) {
    return wait_for_screen(pty(), structure_screen(kColorScheme, table_, 1, reply), Look::kColor);
  }

  // A new pass: the picker again, with the bar on the first name.
  ::testing::AssertionResult picker_again() {
    return wait_for_screen(pty(), picker_screen(kColorScheme, dbf_names(dir()), 0, 0),
                           Look::kColor);
  }

  ShownTable table_;
};

TEST_F(ProgramReply, NEndsTheProgramWithoutEnter) {
  ASSERT_TRUE(at_the_question());
  pty().send("n");
  expect_exit(0);
}

TEST_F(ProgramReply, YStartsANewPass) {
  ASSERT_TRUE(at_the_question());
  pty().send("y");
  EXPECT_TRUE(picker_again());
  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(ProgramReply, ARefusedLetterStaysInTheFieldUntilY) {
  ASSERT_TRUE(at_the_question());
  pty().send("x");
  EXPECT_TRUE(asks('X'));
  pty().send("y");
  EXPECT_TRUE(picker_again());
  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(ProgramReply, EnterOnTheEmptyFieldDoesNothing) {
  ASSERT_TRUE(at_the_question());
  pty().key(Key::kEnter);
  // Had Enter ended the question, this letter would reach the picker instead.
  pty().send("q");
  EXPECT_TRUE(asks('Q'));
  pty().send("N");
  expect_exit(0);
}

TEST_F(ProgramReply, EscapeStartsANewPassLikeY) {
  ASSERT_TRUE(at_the_question());
  pty().key(Key::kEscape);
  EXPECT_TRUE(picker_again());
  choose("FIRST.DBF");  // the new pass works as the first did
  EXPECT_TRUE(wait_for_screen(
      pty(), structure_screen(kColorScheme, {"FIRST.DBF", {{"CODE", 'C', 4}}, 0}, 1),
      Look::kColor));
  pty().send("n");
  expect_exit(0);
}

TEST_F(ProgramReply, EscapeThenAMessageWithNoKeyEndsTheProgram) {
  ASSERT_TRUE(at_the_question());
  remove_file("FIRST.DBF");
  remove_file("SECOND.DBF");
  pty().key(Key::kEscape);
  ASSERT_TRUE(wait_for_screen(
      pty(), picker_message_screen(kColorScheme, "No matching files for *.dbf"), Look::kColor));
  // No key in the message's three seconds: the Escape that left the question decides.
  expect_exit(0);
}

}  // namespace
}  // namespace tabscope::e2e
