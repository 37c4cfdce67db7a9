/*
 * Checks the one-line description of a table's field and the colour string that goes with it. The
 * first test takes the whole path: a table is viewed, its structure records are read back, and
 * compose picks one by number. The other two give field_line records made by hand, to reach
 * numbers, names and types that a viewed table would not yield, and to try the monochrome scheme.
 * Both routes end in a FieldLine, whose text and colour are compared.
 */
#include "report/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"
#include "structure_table.h"

namespace tabscope {
namespace {

using test::FixtureField;
using test::ReportFixture;
using test::StructureTables;

// A field to put in the table, with the line and colour string expected for it; its place in the
// array gives the number at the start of the line.
struct LineCase {
  FixtureField field;
  std::string line;
  std::string_view color;
};

TEST(Compose, LineAndColourByTypeForEveryField) {
  ReportFixture rs;
  const std::string_view cyan = rs.scheme.c_cyan.text();
  // REMARKS is 300 characters wide, yet its line reads 44 and 1: a structure record holds a wide
  // character field's length as 1 * 256 + 44, and the line shows the two parts as length and
  // decimals.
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
  tables.view(rs.tables, fields);
  const std::vector<StructureRecord> records = rs.tables.structure_records();
  ASSERT_EQ(records.size(), fields.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const LineCase& c = cases[k];
    SCOPED_TRACE(c.line);
    // Record numbers count from 1, so index k is asked for as k + 1.
    const FieldLine got = compose(records, static_cast<int64_t>(k) + 1, rs.scheme);
    EXPECT_EQ(got.lineo(), c.line);
    EXPECT_EQ(got.lineo().size(), static_cast<std::size_t>(kFieldLineWidth));
    EXPECT_EQ(got.fld_col().text(), c.color);
  }
  // One past the last record gives an empty line with a single blank as its colour, which differs
  // from the empty colour string of a FieldLine that was never filled.
  const FieldLine at_end = compose(records, static_cast<int64_t>(records.size()) + 1, rs.scheme);
  EXPECT_EQ(at_end.lineo(), "") << "at end of file";
  EXPECT_EQ(at_end.fld_col().text(), " ");
  const FieldLine nothing_open = compose({}, 1, rs.scheme);
  EXPECT_EQ(nothing_open.lineo(), "") << "no table open";
  EXPECT_EQ(nothing_open.fld_col().text(), " ");
  EXPECT_EQ(FieldLine{}.lineo(), "") << "no field";
  EXPECT_EQ(FieldLine{}.fld_col().text(), "");
}

TEST(Compose, NumbersWidthsAndOtherTypesWithoutATable) {
  const ColorScheme scheme = color_scheme(true);
  // Numbers that do not fit become asterisks over their full width: three columns for the field
  // number and the length, two for the decimals. So 1000 gives ***, and -15 gives ** because its
  // sign makes it three characters, while -1 still fits. Types are matched by case: a lower-case c
  // gets the blank colour, as F does.
  const struct {
    StructureRecord record;
    std::string line;
    const char* color;
  } cases[] = {
      {structure_record(1, "F         ", "F", 4, 0), "  1 F          F    4  0", " "},
      {structure_record(2, "LOWER     ", "c", 10, 0), "  2 LOWER      c   10  0", " "},
      {structure_record(3, "WIDE      ", "C", 1000, 0), "  3 WIDE       C  ***  0", "RB+/N"},
      {structure_record(4, "DECS      ", "N", 20, 100), "  4 DECS       N   20 **", "GR+/N"},
      {structure_record(5, "BOTH      ", "N", 9999, 999), "  5 BOTH       N  *** **", "GR+/N"},
      {structure_record(10, "TEN       ", "D", 8, 0), " 10 TEN        D    8  0", "G+/N"},
      {structure_record(99, "NINETYNINE", "L", 1, 0), " 99 NINETYNINE L    1  0", "BG+/N,N/BG"},
      {structure_record(128, "LAST      ", "M", 10, 0), "128 LAST       M   10  0", "R+/N"},
      {structure_record(1000, "MANY      ", "M", 10, 0), "*** MANY       M   10  0", "R+/N"},
      // Numbers a hand-made table may hold: signs count in the width.
      {structure_record(11, "NEG       ", "N", -5, -15), " 11 NEG        N   -5 **", "GR+/N"},
      {structure_record(12, "NEG       ", "N", -99, -1), " 12 NEG        N  -99 -1", "GR+/N"},
      {structure_record(13, "NEG       ", "N", -100, 0), " 13 NEG        N  ***  0", "GR+/N"},
      // A name takes its ten columns whatever its length, a type its one.
      {structure_record(14, "SHORT", "C", 1, 0), " 14 SHORT      C    1  0", "RB+/N"},
      {structure_record(15, "ELEVENCHARS", "CX", 1, 0), " 15 ELEVENCHAR C    1  0", "RB+/N"},
      {structure_record(16, "", "", 0, 0), " 16" + std::string(17, ' ') + "0  0", " "},
  };
  for (const auto& c : cases) {
    const FieldLine got = field_line(c.record, scheme);
    EXPECT_EQ(got.lineo(), c.line);
    EXPECT_EQ(got.fld_col().text(), c.color) << c.line;
  }
}

TEST(Compose, MonochromeColoursByType) {
  const ColorScheme mono = color_scheme(false);
  // L alone has a second colour pair here, as it has in the colour scheme; an unknown type gets
  // the blank colour in this scheme too.
  const std::pair<const char*, const char*> cases[] = {{"C", "W/N"}, {"D", "W/N"}, {"L", "W/N,N/W"},
                                                       {"M", "W/N"}, {"N", "W/N"}, {"X", " "}};
  for (const auto& [type, color] : cases) {
    EXPECT_EQ(field_line(structure_record(1, "A         ", type, 1, 0), mono).fld_col().text(),
              color)
        << type;
  }
}

}  // namespace
}  // namespace tabscope
