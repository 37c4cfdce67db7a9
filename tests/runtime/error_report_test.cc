/*
 * Checks the error report on the screen's top row: its wording, the question after it, and what
 * the answers do. error_line builds the text; report_error shows it, reads keys until one is an
 * answer, and then either throws ProgramExit or returns to its caller. The keys are queued
 * beforehand, as nobody is there to type them.
 */
#include "runtime/error_report.h"

#include <gtest/gtest.h>

#include "runtime/program_exit.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::row_text;
using test::ScriptedConsole;

TEST(ErrorReport, LineTextByKind) {
  struct Case {
    Status status;
    const char* text;
  };
  const Case cases[] = {
      {Status::dos(2, "ROADS.DBF"), "proc:TABSCOPE line:41  DOS error 2, ROADS.DBF"},
      {Status::database("no dbf"), "proc:TABSCOPE line:41  Database error no dbf"},
      {Status::database("field type"), "proc:TABSCOPE line:41  Database error field type"},
      // The reason is for the listing and the tests; the report shows the error alone.
      {Status::dos(2, "ROADS.DBT", "no memo file ROADS.DBT"),
       "proc:TABSCOPE line:41  DOS error 2, ROADS.DBT"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_line("TABSCOPE", 41, c.status), c.text);
}

TEST(ErrorReport, FileNamesAreShownAsGlyphs) {
  // The two UTF-8 bytes of the accented e become the single cp437 byte 82h, and the control
  // character 01h becomes a question mark.
  EXPECT_EQ(error_line("TABSCOPE", 9, Status::dos(2, "caf\xC3\xA9\x01.dbf")),
            "proc:TABSCOPE line:9  DOS error 2, caf\x82?.dbf");
}

TEST(ErrorReport, LongTextIsCutBeforeTheQuestion) {
  const std::string name(80, 'N');
  const std::string line = error_line("TABSCOPE", 7, Status::dos(5, name));
  // The text before the name takes 35 columns, so 25 of the 80 letters remain. The 14 columns of
  // the question follow, which puts the cursor at column 74.
  EXPECT_EQ(line.size(), 60u);
  Screen screen;
  ScriptedConsole console{'i'};
  Keyboard kb(console, screen);
  report_error(screen, kb, "TABSCOPE", 7, Status::dos(5, name));
  const Screen::Saved& asked = console.shown().back();
  EXPECT_EQ(row_text(asked, 0, 60, 14), "QUIT? (Q/A/I) ");
  EXPECT_EQ(row_text(asked, 0, 0, 60), line);
  EXPECT_EQ(asked.cursor, (Cursor{0, 74}));
}

TEST(ErrorReport, AnswersEndOrGoOn) {
  struct Case {
    std::vector<int> keys;
    int exit_code;  // -1: the caller goes on
  };
  const Case cases[] = {
      {{'q'}, 0},      {{'Q'}, 0}, {{'a'}, 1}, {{'A'}, 1}, {{'i'}, -1}, {{'x', 27, 13, 'I'}, -1},
      {{'z', 'a'}, 1},
  };
  for (const Case& c : cases) {
    Screen screen;
    ScriptedConsole console;
    for (int k : c.keys) console.type({k});
    Keyboard kb(console, screen);
    screen.say(0, 0, "row zero before");
    screen.set_cursor({11, 18});
    // Stays -1 unless ProgramExit is thrown, so it also stands for a normal return.
    int code = -1;
    try {
      report_error(screen, kb, "TABSCOPE", 3, Status::dos(2, ".DBF"));
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(console.keys_left(), 0u);
    if (code < 0) {
      // Going on blanks the whole row, and the text that stood there before is not brought back;
      // the cursor does return to its old place.
      EXPECT_EQ(row_text(screen, 0), std::string(80, ' '));
      EXPECT_EQ(screen.cursor(), (Cursor{11, 18}));
    }
  }
}

TEST(ErrorReport, OkStatusShowsNothing) {
  Screen screen;
  ScriptedConsole console;
  Keyboard kb(console, screen);
  // No key is queued here, as an OK status must return without asking.
  report_error(screen, kb, "TABSCOPE", 1, Status::ok());
  EXPECT_TRUE(console.shown().empty());
}

TEST(ErrorReport, DosCodesFromErrno) {
  // Several errno values share a code: a full disk, a spent quota and a file too big all give 29.
  const std::pair<int, int> cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},  {EPERM, 5},  {EROFS, 5},
      {ENOSPC, 29}, {EDQUOT, 29}, {EFBIG, 29}, {EIO, 30},   {EEXIST, 80}, {ELOOP, 31}, {EINVAL, 31},
  };
  for (auto [err, code] : cases) EXPECT_EQ(dos_error_from_errno(err), code) << err;
}

}  // namespace
}  // namespace tabscope
