#include "program/summary.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "program/tabscope.h"
#include "program_fixture.h"
#include "runtime/program_exit.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::FixtureField;
using test::row_text;
using test::ScopedChdir;
using test::ScriptedConsole;
using test::TempDir;
using test::write_table;

// The base is constructed first, so console and screen exist when keyboard is initialised from
// them. The scheme is the colour one, which the attribute checks below rely on.
struct Fixture : test::ProgramFixture {
  Keyboard keyboard{console, screen};
  Tables tables;
  const ColorScheme scheme = color_scheme(true);
  Summary summary;

  // Runs the summary and keeps its result; returns the exit code if it ended the
  // program, else -1.
  int run(const std::string& fname) {
    try {
      // A ProgramExit skips this assignment, so summary then keeps its earlier value and says
      // nothing about the run that ended.
      summary = structure_summary(screen, keyboard, tables, fname, scheme);
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  // lstat does not follow links, so even a dangling link under this name counts as a file left
  // behind.
  bool exists(const std::string& name) const {
    struct stat st;
    return lstat(dir.file(name).c_str(), &st) == 0;
  }
};

// The total is the deletion flag plus the widths of the fields other than memos: 1 + 10 + 8 + 1 =
// 20 in the first case. Memo widths go to mtotal instead, so two memos beside C 25 give 26 and 20.
// A figure too long for its columns becomes asterisks on the screen but stays exact in the
// summary: 10001 has five digits for four columns, 1000000 seven for six.
TEST(StructureSummary, TotalsAndTheSummaryLine) {
  struct Case {
    const char* what;
    std::vector<FixtureField> fields;
    uint32_t records;
    int64_t total, mtotal;
    const char* line;  // row 24 up to the record count
  };
  const Case cases[] = {
      {"C 10, N 8.2, L 1",
       {{"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}, {"OK", 'L', 1}},
       0,
       20,
       0,
       " Bytes Used:   20 Plus   0 Memo Bytes        0 Records"},
      {"two memos and C 25",
       {{"A", 'M', 10}, {"B", 'M', 10}, {"C", 'C', 25}},
       3,
       26,
       20,
       " Bytes Used:   26 Plus  20 Memo Bytes        3 Records"},
      {"record length over 9999",
       {test::wide_char_field("BIG1", 5000), test::wide_char_field("BIG2", 5000)},
       1,
       10001,
       0,
       " Bytes Used: **** Plus   0 Memo Bytes        1 Records"},
      {"a 300-byte character field counts whole",
       {test::wide_char_field("NOTES", 300)},
       0,
       301,
       0,
       " Bytes Used:  301 Plus   0 Memo Bytes        0 Records"},
      {"dates and numbers",
       {{"WHEN", 'D', 8}, {"QTY", 'N', 5}},
       1000000,
       14,
       0,
       " Bytes Used:   14 Plus   0 Memo Bytes   ****** Records"},
      {"no fields", {}, 7, 1, 0, " Bytes Used:    1 Plus   0 Memo Bytes        7 Records"},
  };
  for (const Case& c : cases) {
    Fixture f;
    write_table(f.dir.file("T.DBF"), c.fields, c.records);
    // A table with a memo field does not open without its .DBT beside it; one zeroed 512-byte
    // block is enough here.
    if (c.mtotal > 0) test::write_bytes(f.dir.file("T.DBT"), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(f.run("T.DBF"), -1) << c.what;
    EXPECT_EQ(f.summary.total, c.total) << c.what;
    EXPECT_EQ(f.summary.mtotal, c.mtotal) << c.what;
    EXPECT_EQ(f.summary.trec, c.records) << c.what;
    EXPECT_EQ(f.summary.tfields, static_cast<int64_t>(c.fields.size())) << c.what;
    EXPECT_EQ(row_text(f.screen, 24, 0, 54), c.line) << c.what;
    EXPECT_FALSE(f.exists("TEMP.DBF")) << c.what;
  }
}

TEST(StructureSummary, PiecesHaveTheirColours) {
  Fixture f;
  write_table(f.dir.file("T.DBF"), {{"NAME", 'C', 10}}, 5);
  ASSERT_EQ(f.run("T.DBF"), -1);
  // The samples take one cell from each piece of row 24: the byte figures end at columns 16 and
  // 25, and the record count fills columns 40 to 45.
  const std::pair<int, uint8_t> cells[] = {{1, 0x0B},  {13, 0x0C}, {17, 0x0D}, {23, 0x0C},
                                           {26, 0x0D}, {40, 0x0F}, {46, 0x0E}};
  for (auto [col, attr] : cells) EXPECT_EQ(f.screen.cell(24, col).attr, attr) << col;
  EXPECT_EQ(f.screen.cell(24, 37).ch, ' ');
  EXPECT_EQ(f.screen.standard_attr(), 0x0E) << "c_yellow stays current";
}

// The table being summarised has the scratch table's usual name, so a careless copy would
// overwrite its own source. Comparing the bytes also catches a rewrite that keeps the same fields
// but loses the two records.
TEST(StructureSummary, ExistingTempTableIsKept) {
  Fixture f;
  write_table(f.dir.file("TEMP.DBF"), {{"KEEP", 'C', 4}, {"ME", 'N', 2}}, 2);
  const std::vector<uint8_t> before = test::read_bytes(f.dir.file("TEMP.DBF"));
  ASSERT_EQ(f.run("TEMP.DBF"), -1);
  EXPECT_EQ(f.summary.tfields, 2);
  EXPECT_EQ(test::read_bytes(f.dir.file("TEMP.DBF")), before);
  EXPECT_FALSE(f.exists("TEMP1.DBF"));
}

// The reports shown, in order: the text of row 0 at every wait for the report's answer.
std::vector<std::string> reports(const ScriptedConsole& console) {
  std::vector<std::string> texts;
  for (const Screen::Saved& shown : console.shown()) {
    if (row_text(shown, 0, 60, 14) == "QUIT? (Q/A/I) ") {
      std::string t = row_text(shown, 0, 0, 60);
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
      // erased.
      t.erase(t.find_last_not_of(' ') + 1);
      // Equal neighbours count as one report, since a report can be on the screen at more than one
      // wait. Two successive reports with the same text would merge too.
      if (texts.empty() || texts.back() != t) texts.push_back(t);
    }
  }
  return texts;
}

// Opening and copying the structure are separate statements, so one bad table usually gives two
// reports: the open's own error, then "no dbf" because the copy finds nothing open. The file that
// is no table at all is the exception, as its open fails without a report.
TEST(StructureSummary, FailuresGoThroughTheErrorReport) {
  struct Case {
    const char* what;
    void (*make)(const TempDir&);
    const char* fname;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"no such file",
       [](const TempDir&) {},
       "GONE.DBF",
       {"proc:TABSCOPE line:57  DOS error 2, GONE.DBF",
        "proc:TABSCOPE line:59  Database error no dbf"}},
      {"the empty name",
       [](const TempDir&) {},
       "",
       {"proc:TABSCOPE line:57  DOS error 2, .DBF",
        "proc:TABSCOPE line:59  Database error no dbf"}},
      {"not a dBASE III table",
       [](const TempDir& d) {
         test::write_bytes(d.file("X.DBF"), {'h', 'e', 'l', 'l', 'o'});
       },
       "X.DBF",
       {"proc:TABSCOPE line:59  Database error no dbf"}},
      {"a bad type letter",
       [](const TempDir& d) {
         write_table(d.file("F.DBF"), {{"RATE", 'F', 8, 2}});
       },
       "F.DBF",
       {"proc:TABSCOPE line:57  Database error field type",
        "proc:TABSCOPE line:59  Database error no dbf"}},
      {"a missing memo file",
       [](const TempDir& d) {
         // No .DBT is written, and the report must name that file, not the .DBF that is present.
         write_table(d.file("M.DBF"), {{"NOTE", 'M', 10}});
       },
       "M.DBF",
       {"proc:TABSCOPE line:57  DOS error 2, M.DBT",
        "proc:TABSCOPE line:59  Database error no dbf"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.make(f.dir);
    for (std::size_t i = 0; i < c.reports.size(); ++i) f.console.type({'i'});
    EXPECT_EQ(f.run(c.fname), -1) << c.what;
    EXPECT_EQ(reports(f.console), c.reports) << c.what;
    // After I the pass goes on with no table and shows an empty structure.
    EXPECT_EQ(f.summary.tfields, 0) << c.what;
    EXPECT_EQ(row_text(f.screen, 24, 0, 54),
              " Bytes Used:    1 Plus   0 Memo Bytes        0 Records")
        << c.what;
    EXPECT_FALSE(f.exists("TEMP.DBF")) << c.what;
  }
}

TEST(StructureSummary, TheScratchTableIsReadBackWithoutAnotherDescriptor) {
  // With room for only two more descriptors, the table and the scratch table take them:
  // reading the scratch table back through its own descriptor needs none, so no report.
  Fixture f;
  write_table(f.dir.file("T.DBF"), {{"NAME", 'C', 10}}, 1);
  f.console.type({'i'});
  const int result = test::run_in_child([&f] {
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // The limit is one above the highest descriptor number allowed: with 0 to 2 in use, 5 leaves
    // just 3 and 4.
    const rlimit limit{5, 5};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 125;
    if (f.run("T.DBF") != -1) return 2;
    if (!reports(f.console).empty()) return 1;
    // The checks are made inside the lambda and come out as its result: 125 for a limit that could
    // not be set, 2 for an early exit, 1 for a report, 3 for a wrong field count.
    return f.summary.tfields == 1 ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(f.exists("TEMP.DBF"));
}

// The report lines the manual shows as examples (the lines of its source that begin
// with "proc:").
std::vector<std::string> manual_examples() {
  std::ifstream manual(TABSCOPE_MANUAL_SOURCE);
  // A function that returns a value cannot use ASSERT_TRUE. If the manual does not open, the loop
  // reads nothing and the caller's size check fails as well.
  EXPECT_TRUE(manual.is_open()) << TABSCOPE_MANUAL_SOURCE;
  std::vector<std::string> examples;
  for (std::string line; std::getline(manual, line);) {
    // Searching backwards from position 0 can match at the start of the line alone, so "proc:"
    // inside a sentence is not taken.
    if (line.rfind("proc:", 0) == 0) examples.push_back(line);
  }
  return examples;
}

// The manual's examples are what the program reports for a missing ROADS.DBF, each
// answered I (opening it, then copying its structure), and every failing statement has
// a number of its own.
TEST(StructureSummary, StatementNumbersAreTheManualsAndTheirOwn) {
  Fixture f;
  f.console.type({'i', 'i'});
  EXPECT_EQ(f.run("ROADS.DBF"), -1);
  const std::vector<std::string> examples = manual_examples();
  EXPECT_EQ(examples.size(), 2u);
  // reports() cuts the text at 60 columns and strips trailing blanks while manual_examples() does
  // neither, so an example line must be short enough and end without blanks.
  EXPECT_EQ(reports(f.console), examples);
  // A set drops duplicates, so two statements sharing a number would bring the size below 3.
  EXPECT_EQ((std::set{kStatementUse, kStatementCopyStructure, kStatementUseScratch}.size()), 3u);
}

// Either answer to the first report ends the run, so one key is enough and the copy is not
// reached. Q gives exit code 0 and A gives 1.
TEST(StructureSummary, QuitAndAbortEndTheProgramAndEraseTheScratchTable) {
  for (auto [key, code] : {std::pair{'q', 0}, std::pair{'A', 1}}) {
    Fixture f;
    f.console.type({key});
    EXPECT_EQ(f.run("GONE.DBF"), code);
    EXPECT_FALSE(f.exists("TEMP.DBF"));
  }
}

}  // namespace
}  // namespace tabscope
