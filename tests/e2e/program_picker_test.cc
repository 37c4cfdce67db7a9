// The directory picker of the real program: frame, title, list lines and bar over 15
// tables with the bar walked past both edges of the frame, Escape before any table is
// opened, and the picker on a monochrome terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

class ProgramPicker : public ProgramTest {
 protected:
  // Fifteen tables, some with lower-case names, beside things the picker must not list.
  void add_fifteen_tables() {
    for (int k = 1; k <= 15; ++k) {
      const std::string name =
          (k % 4 == 0 ? "tab" : "TAB") + std::to_string(k) + (k % 4 == 0 ? ".dbf" : ".DBF");
      add_table(name, {{"NAME", 'C', 10}});
    }
    tabscope::test::write_bytes(dir() + "/README.TXT", {'h', 'i'});
    tabscope::test::write_bytes(dir() + "/.HIDDEN.DBF", {});
    ASSERT_EQ(::mkdir((dir() + "/ARCHIVE.DBF").c_str(), 0755), 0);
  }
};

TEST_F(ProgramPicker, WalksTheBarPastBothEdgesOfTheFrameAndBack) {
  add_fifteen_tables();
  ASSERT_TRUE(start());
  const std::vector<std::string> names = dbf_names(dir());
  ASSERT_EQ(names.size(), 15u);

  // Up on the first name and keys that are not Up or Down do nothing; thirteen Downs
  // (Ctrl-X is one too) take the bar to the frame's edge.
  pty().key(Key::kUp);
  pty().key(Key::kPageDown);
  pty().key(Key::kEnd);
  pty().send("a ");
  for (int k = 0; k < 12; ++k) pty().key(Key::kDown);
  pty().send("\x18");
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 0, 13), Look::kColor));

  // Past the edge the list scrolls up: names 2 to 15, the last one under the bar.
  pty().key(Key::kDown);
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 1, 14), Look::kColor));

  // Down on the last name does nothing; back up to the top row, then past it.
  pty().key(Key::kDown);
  for (int k = 0; k < 12; ++k) pty().key(Key::kUp);
  pty().send("\x05");  // Ctrl-E is Up
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 1, 1), Look::kColor));
  pty().key(Key::kUp);
  EXPECT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 0, 0), Look::kColor));

  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(ProgramPicker, EscapeEndsTheProgramWithoutOpeningATable) {
  // Opening this table would stop at the error report for its missing memo file.
  add_table("NOMEMO.DBF", {{"NOTES", 'M', 10}}, 1, /*with_memo_file=*/false);
  ASSERT_TRUE(start());
  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(ProgramPicker, LinksToTablesAreListedAndShownDanglingOnesAreNot) {
  const ShownTable real = add_table("REAL.DBF", {{"CODE", 'C', 3}, {"QTY", 'N', 6}}, 9);
  ASSERT_EQ(::symlink("REAL.DBF", (dir() + "/LINKED.DBF").c_str()), 0);
  ASSERT_EQ(::symlink("NOWHERE.DBF", (dir() + "/DANGLING.DBF").c_str()), 0);
  ASSERT_TRUE(start());
  ASSERT_EQ(dbf_names(dir()).size(), 2u);
  choose("LINKED.DBF");
  EXPECT_TRUE(wait_for_screen(
      pty(), structure_screen(kColorScheme, {"LINKED.DBF", real.fields, 9}, 1), Look::kColor));
  pty().send("n");
  expect_exit(0);
}

TEST_F(ProgramPicker, NinetyEightTablesAreAllReachable) {
  for (int k = 1; k <= 98; ++k) add_table("T" + std::to_string(k) + ".DBF", {{"A", 'C', 1}});
  ASSERT_TRUE(start());
  for (int k = 0; k < 97; ++k) pty().key(Key::kDown);
  EXPECT_TRUE(
      wait_for_screen(pty(), picker_screen(kColorScheme, dbf_names(dir()), 84, 97), Look::kColor));
  pty().key(Key::kEscape);
  expect_exit(0);
}

struct MessageCase {
  const char* name;
  int tables;
  std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramPickerMessages : public ProgramTest,
                              public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ProgramPickerMessages, EscapeDuringTheMessageEndsTheProgram) {
  tabscope::test::write_bytes(dir() + "/NOTES.TXT", {'h', 'i'});
  for (int k = 1; k <= GetParam().tables; ++k) {
    add_table("T" + std::to_string(k) + ".DBF", {{"A", 'C', 1}});
  }
  launch();
  ASSERT_TRUE(wait_for_screen(pty(), picker_message_screen(kColorScheme, GetParam().message),
                              Look::kColor));
  pty().key(Key::kEscape);
  expect_exit(0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPickerMessages,
    ::testing::Values(MessageCase{"NoMatchingFile", 0, "No matching files for *.dbf"},
                      MessageCase{"NinetyNineFiles", 99, "Too many files...."}),
    [](const auto& info) { return std::string(info.param.name); });

// A name as the disk holds it, as the list line shows it in 18 cells, and as the heading
// shows it up to the box's edge (14 cells in one column, 21 in two).
struct LongName {
  std::string disk;
  std::string listed;
  std::string heading;
  std::vector<ShownField> fields;
};

std::vector<ShownField> twenty_fields() {
  std::vector<ShownField> fields;
  for (int k = 1; k <= 20; ++k) fields.push_back({"F" + std::to_string(k), 'L', 1});
  return fields;
}

TEST_F(ProgramPicker, LongAndUtf8NamesAreShortenedToStayInsideTheirFrames) {
  const LongName kNames[] = {
      {"ROADS_NETWORK_2024.DBF", "ROADS_NETWORK~.DBF", "ROADS_NET~.DBF", {{"A", 'C', 1}}},
      {"HIGHWAY_SEGMENTS_ALL.DBF", "HIGHWAY_SEGME~.DBF", "HIGHWAY_SEGMENTS~.DBF", twenty_fields()},
      {"Straße.dbf", "Straße.dbf", "Straße.dbf", {{"A", 'C', 1}}},
      {"price€list.dbf", "price?list.dbf", "price?list.dbf", {{"A", 'C', 1}}},
  };
  for (const LongName& n : kNames) add_table(n.disk, n.fields);
  launch();
  std::vector<std::string> listed;
  for (const std::string& disk : dbf_names(dir())) {
    for (const LongName& n : kNames) {
      if (n.disk == disk) listed.push_back(n.listed);
    }
  }
  ASSERT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, listed, 0, 0), Look::kColor));
  for (const LongName& n : kNames) {
    choose(n.disk);
    EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, {n.heading, n.fields}, 1),
                                Look::kColor))
        << n.disk;
    pty().send("y");
    ASSERT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, listed, 0, 0), Look::kColor));
  }
  pty().key(Key::kEscape);
  expect_exit(0);
}

TEST_F(ProgramPicker, MonochromeShowsTheBarInReverseAndTheRestPlain) {
  for (const char* name : {"ONE.DBF", "TWO.DBF", "THREE.DBF"}) add_table(name, {{"A", 'N', 4}});
  ASSERT_TRUE(start(kMonoScheme));
  pty().key(Key::kDown);
  EXPECT_TRUE(
      wait_for_screen(pty(), picker_screen(kMonoScheme, dbf_names(dir()), 0, 1), Look::kMono));
  pty().key(Key::kEscape);
  expect_exit(0);
}

}  // namespace
}  // namespace tabscope::e2e
