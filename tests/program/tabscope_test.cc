/*
 * The main loop runs over scripted keys in a temporary folder, and the tests judge it afterwards
 * by its exit code, the keys left over and the screens that the console recorded. Program bundles
 * this: its constructor writes the one table, run turns a ProgramExit into a code, and passes
 * counts the picker's appearances in the recording. Keys must be typed before run is called,
 * because the loop reads them while it runs.
 */
#include "program/tabscope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "runtime/keys.h"
#include "runtime/program_exit.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::kPause;
using test::row_text;
using test::ScopedChdir;
using test::ScriptedConsole;
using test::TempDir;

struct Program : test::ProgramFixture {
  // With ONE.DBF as the only table, a single Enter in the picker is enough to choose it.
  Program() { test::write_table(dir.file("ONE.DBF"), {{"NAME", 'C', 10}}, 3); }
  // Runs the program over the scripted keys; returns its exit code.
  int run(const std::optional<std::string>& first_table = std::nullopt) {
    try {
      tabscope(screen, console, first_table);
    } catch (const ProgramExit& e) {
      return e.code;
    }
    // A plain return counts as 0, so the result does not tell it apart from a ProgramExit with
    // code 0.
    return 0;
  }
  // Counts changes from another screen to the picker, so several picker screens in a row are one
  // pass: picker, picker, table, picker gives 2.
  int passes() const {
    int n = 0;  // picker screens shown with the list drawn and the bar on row 6
    bool in_picker = false;
    for (const Screen::Saved& s : console.shown()) {
      const bool picker = row_text(s, 4, 30, 19) == " Database Directory";
      if (picker && !in_picker) ++n;
      in_picker = picker;
    }
    return n;
  }
};

TEST(MainLoop, RepliesAndWaysOut) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int passes;
  };
  const Case cases[] = {
      {"Escape in the picker", {kKeyEscape}, 1},
      {"n ends at once", {kKeyEnter, 'n'}, 1},
      {"y starts a new pass at once", {kKeyEnter, 'y', kKeyEscape}, 2},
      {"x stays, then y", {kKeyEnter, 'x', 'y', kKeyEscape}, 2},
      {"Enter on the prompt does nothing", {kKeyEnter, kKeyEnter, 'N'}, 1},
      {"Escape at the prompt starts a new pass", {kKeyEnter, kKeyEscape, kKeyEnter, 'n'}, 2},
  };
  for (const Case& c : cases) {
    Program p;
    for (int k : c.keys) p.console.type({k});
    EXPECT_EQ(p.run(), 0) << c.what;
    // A leftover key would mean that the loop ended sooner than the case says.
    EXPECT_EQ(p.console.keys_left(), 0u) << c.what;
    EXPECT_EQ(p.passes(), c.passes) << c.what;
    // These 48 columns are where the stand-by message was, so it must be erased by the end.
    EXPECT_EQ(row_text(p.screen, 11, 18, 48), std::string(48, ' ')) << c.what;
    struct stat st;
    // lstat does not follow links, so even a dangling link named TEMP.DBF would count as left
    // behind.
    EXPECT_NE(lstat(p.dir.file("TEMP.DBF").c_str(), &st), 0) << c.what;
  }
}

TEST(MainLoop, StandByMessageIsShownBeforeTheTableIsRead) {
  Program p;
  p.console.type({kKeyEnter, 'n'});
  ASSERT_EQ(p.run(), 0);
  bool seen = false;
  for (const Screen::Saved& s : p.console.shown()) {
    if (row_text(s, 11, 18, 48) == "Please STAND BY...  Analyzing Database Fields...") {
      seen = true;
      EXPECT_EQ(s.cells[11 * kCols + 18].attr, 0x0E);
      // The message fills columns 18 to 65 (18 + 48 - 1), so this is its last cell, and the row
      // must be blank from 66 on.
      EXPECT_EQ(s.cells[11 * kCols + 65].attr, 0x0E);
      EXPECT_EQ(row_text(s, 11, 66, 14), std::string(14, ' '));
    }
  }
  // Without this flag the test would pass if the message never appeared, as the checks in the loop
  // would not run.
  EXPECT_TRUE(seen);
}

TEST(MainLoop, ReplyPromptPlacement) {
  Program p;
  p.console.type({kKeyEnter, 'x', 'n'});
  ASSERT_EQ(p.run(), 0);
  // The screen at the wait after the refused x.
  const Screen::Saved* at_x = nullptr;
  for (const Screen::Saved& s : p.console.shown()) {
    // The prompt takes 20 columns from 58 on, which puts the reply in column 78. The typed x shows
    // as X, and the last matching screen is kept.
    if (row_text(s, 24, 58, 21) == "VIEW Another (Y/N)? X") at_x = &s;
  }
  ASSERT_NE(at_x, nullptr);
  EXPECT_EQ(at_x->cells[24 * kCols + 58].attr, 0x0E);
  EXPECT_EQ(at_x->cells[24 * kCols + 77].ch, ' ');
  EXPECT_EQ(at_x->cells[24 * kCols + 78].attr, 0x30) << "the field in c_cyan's enhanced pair";
  EXPECT_EQ(at_x->cursor, (Cursor{24, 78}));
}

TEST(MainLoop, EscapeAtThePromptThenTooManyFilesWithoutAKeyEnds) {
  Program p;
  // Together with ONE.DBF this makes 100 files in the folder.
  for (int i = 0; i < 99; ++i) test::write_bytes(p.dir.file("T" + std::to_string(i) + ".DBF"), {});
  // The first pass cannot list them either; no key has been read yet, so that pass goes
  // on with the empty name and its two reports. The second ends on the Escape of the
  // prompt, still the last key after the message's wait ran out.
  p.console.type({kPause, 'i', 'i', kKeyEscape, kPause});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.console.keys_left(), 0u);
}

TEST(MainLoop, ATableNamedAtStartIsShownFirstThenThePicker) {
  // The same table chosen in the picker: every screen from the stand-by message on.
  Program picked;
  picked.console.type({kKeyEnter, 'y', kKeyEscape});
  ASSERT_EQ(picked.run(), 0);
  ASSERT_EQ(picked.passes(), 2);
  const std::vector<Screen::Saved>& all = picked.console.shown();
  const auto after_picker = std::find_if(all.begin(), all.end(), [](const Screen::Saved& s) {
    return row_text(s, 4, 30, 19) != " Database Directory";
  });
  // Drops only the leading picker screens; the picker of the second pass stays in the expected
  // list.
  const std::vector<Screen::Saved> want(after_picker, all.end());

  Program named;
  // The same keys as above without the Enter, since there is no picker to answer first.
  named.console.type({'y', kKeyEscape});
  ASSERT_EQ(named.run("ONE.DBF"), 0);
  EXPECT_EQ(named.passes(), 1) << "the picker comes after the first reply only";
  const std::vector<Screen::Saved>& got = named.console.shown();
  // Has to be fatal, because the loop below indexes both lists with one counter.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].cells == want[i].cells) << "screen " << i;
    EXPECT_EQ(got[i].cursor, want[i].cursor) << "screen " << i;
  }

  Program quits;
  quits.console.type({'n'});
  EXPECT_EQ(quits.run("ONE.DBF"), 0);
  // Replying n after a named table ends the program without the picker ever being drawn.
  EXPECT_EQ(quits.passes(), 0);
  EXPECT_EQ(quits.console.keys_left(), 0u);
}

// Without color the five plain entries all become the same pair. The two cyan ones have a second,
// enhanced pair, and r_cyan is c_cyan with both pairs swapped.
TEST(MainLoop, MonochromeScheme) {
  const ColorScheme s = color_scheme(false);
  for (const ColorString* v : {&s.c_green, &s.c_red, &s.c_magenta, &s.c_yellow, &s.c_white}) {
    EXPECT_EQ(v->text(), "W/N");
  }
  EXPECT_EQ(s.c_cyan.text(), "W/N,N/W");
  EXPECT_EQ(s.r_cyan.text(), "N/W,W/N");
}

// ans itself refuses a lower-case y, although the loop accepts a typed one, so a reply has to be
// in upper case before it gets here.
TEST(MainLoop, AnsAcceptsOnlyYAndN) {
  const std::pair<const char*, bool> cases[] = {{"Y", true}, {"N", true},  {" ", false},
                                                {"", false}, {"y", false}, {"X", false}};
  for (auto [text, ok] : cases) EXPECT_EQ(ans(text), ok) << '"' << text << '"';
}

}  // namespace
}  // namespace tabscope
