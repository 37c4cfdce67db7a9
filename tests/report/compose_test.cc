#include "report/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_session.h"
#include "structure_table.h"

namespace tabscope {
namespace {

using test::FixtureField;
using test::ReportSession;
using test::StructureRow;
using test::StructureTables;

struct LineCase {
  FixtureField field;
  std::string line;
  std::string color;
};

TEST(Compose, LineAndColourByTypeForEveryField) {
  ReportSession rs;
  const std::string cyan = rs.session.scheme.c_cyan;
  const LineCase cases[] = {
      {{"NAME", 'C', 25}, "  1 NAME       C   25  0", "RB+/N"},
      {{"BORN", 'D', 8}, "  2 BORN       D    8  0", "G+/N"},
      {{"AMOUNT", 'N', 10, 2}, "  3 AMOUNT     N   10  2", "GR+/N"},
      {{"PAID", 'L', 1}, "  4 PAID       L    1  0", cyan},
      {{"NOTES", 'M', 10}, "  5 NOTES      M   10  0", "R+/N"},
      {{"CUSTOMERNO", 'N', 19, 15}, "  6 CUSTOMERNO N   19 15", "GR+/N"},
      {test::wide_char_field("REMARKS", 300), "  7 REMARKS    C   44  1", "RB+/N"},
  };
  std::vector<FixtureField> fields;
  for (const LineCase& c : cases) fields.push_back(c.field);
  StructureTables tables;
  tables.view(rs.session, fields);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = "old", color = "old";
    compose(rs.session, line, color);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), static_cast<std::size_t>(kFieldLineWidth));
    EXPECT_EQ(color, c.color);
    rs.session.tables.skip(1);
  }
  std::string line = "old", color = "old";
  compose(rs.session, line, color);
  EXPECT_EQ(line, "") << "at end of file";
  EXPECT_EQ(color, " ");
}

TEST(Compose, FieldNumbersUpToThreeDigits) {
  ReportSession rs;
  StructureTables tables;
  tables.view(rs.session, test::sample_fields(128));
  const std::pair<int, std::string> cases[] = {{1, "  1"}, {10, " 10"}, {99, " 99"}, {128, "128"}};
  for (const auto& [record, number] : cases) {
    rs.session.tables.go(record);
    std::string line, color;
    compose(rs.session, line, color);
    EXPECT_EQ(line.substr(0, 4), number + " ");
  }
}

TEST(Compose, OtherTypesGetABlankColourAndWideNumbersAsterisks) {
  ReportSession rs;
  StructureTables tables;
  tables.open_rows(rs.session, {
                                   {"F", "F", 4, 0},
                                   {"LOWER", "c", 10, 0},
                                   {"WIDE", "C", 1000, 0},
                                   {"DECS", "N", 20, 100},
                                   {"BOTH", "N", 9999, 999},
                               });
  const std::pair<std::string, std::string> cases[] = {
      {"  1 F          F    4  0", " "},     {"  2 LOWER      c   10  0", " "},
      {"  3 WIDE       C  ***  0", "RB+/N"}, {"  4 DECS       N   20 **", "GR+/N"},
      {"  5 BOTH       N  *** **", "GR+/N"},
  };
  for (const auto& [want_line, want_color] : cases) {
    std::string line, color;
    compose(rs.session, line, color);
    EXPECT_EQ(line, want_line);
    EXPECT_EQ(color, want_color);
    rs.session.tables.skip(1);
  }
}

TEST(Compose, LeavesTheRecordPointerTheScreenAndItsColoursAlone) {
  ReportSession rs;
  StructureTables tables;
  tables.view(rs.session, test::sample_fields(5));
  rs.session.tables.go(3);
  rs.screen.set_color("W/N,N/W");
  const Screen::Saved before = rs.screen.save();
  const ColorSettings colors = rs.screen.colors();
  std::string line, color;
  compose(rs.session, line, color);
  EXPECT_EQ(rs.session.tables.recno(), 3);
  EXPECT_EQ(rs.screen.cells(), before.cells);
  EXPECT_EQ(rs.screen.cursor(), before.cursor);
  EXPECT_EQ(rs.screen.colors(), colors);
}

}  // namespace
}  // namespace tabscope
