/*
 * Draws the structure heading on a marker-filled screen and compares it cell by cell with a screen
 * built from literal rows. The row tables hold the text for one, two and three columns;
 * expected_screen lays one of them over marker cells and then puts the name on row 1, so a stray
 * write shows up as a changed marker. One test walks the field counts where the layout changes,
 * one pins the final cursor, and the last follows names as they are trimmed and shortened to each
 * layout's room.
 */
#include "report/header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace tabscope {
namespace {

using test::kCyan;
using test::kMarkerAttr;
using test::kMarkerChar;
using test::kYellow;
using test::ReportFixture;
using test::row_text;

struct Row {
  int row;
  int col;
  std::string text;
};

// With its two corners this row is 37 wide, so from column 22 it ends at column 58; the two-column
// box is 56 wide and runs from 13 to 68. Those right borders are the edges NameCase uses. The
// tables below copy these strings while they are initialized, so the strings must be defined
// first.
const std::string kOneTop = "\xC9" + std::string(35, '\xCD') + "\xBB";
const std::string kOneRule = "\xBA" + std::string(35, '\xC4') + "\xBA";
const std::string kTwoTop = "\xC9" + std::string(54, '\xCD') + "\xBB";
const std::string kTwoRule = "\xBA" + std::string(54, '\xC4') + "\xBA";

const std::vector<Row> kOneColumn = {
    {0, 22, kOneTop},
    {1, 22, "\xBA  dB3 STRUCTURE FOR:               \xBA"},
    {2, 22, "\xBA    FLD FIELDNAME TYP LEN DEC      \xBA"},
    {3, 22, kOneRule},
};
const std::vector<Row> kTwoColumns = {
    {0, 13, kTwoTop},
    {1, 13, "\xBA           dBASE3 STRUCTURE FOR:                      \xBA"},
    {2, 13, "\xBA FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC \xBA"},
    {3, 13, kTwoRule},
};
const std::vector<Row> kThreeColumns = {
    {1, 1, "                     dBASE3 STRUCTURE FOR:"},
    {2, 1, "FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC"},
    {3, 1, std::string(79, '\xC4')},
};

// The whole screen expected after the heading: the rows in cyan, the name in yellow,
// every other cell as it was.
CellGrid expected_screen(const std::vector<Row>& rows, int name_col, const std::string& name) {
  CellGrid grid;
  grid.fill(Cell{kMarkerChar, kMarkerAttr});
  // Nothing is cut at the right edge here: text that is too long would run into the next row. The
  // widest rows, 79 characters from column 1, just reach column 79.
  auto put = [&](int row, int col, const std::string& text, uint8_t attr) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      grid[row * kCols + col + k] = Cell{static_cast<uint8_t>(text[k]), attr};
    }
  };
  for (const Row& r : rows) put(r.row, r.col, r.text, kCyan);
  // The name has to come after the rows, because it replaces blanks that belong to row 1.
  put(1, name_col, name, kYellow);
  return grid;
}

struct LayoutCase {
  int64_t fields;
  const std::vector<Row>* rows;
  int name_col;
};

TEST(Header, LayoutByFieldCountWithTheNameInYellow) {
  // The counts sit on both sides of each change: 18 and 19, 36 and 37. Beyond 162 the three-column
  // heading stays.
  const LayoutCase cases[] = {
      {0, &kOneColumn, 44},      {1, &kOneColumn, 44},      {18, &kOneColumn, 44},
      {19, &kTwoColumns, 47},    {36, &kTwoColumns, 47},    {37, &kThreeColumns, 44},
      {162, &kThreeColumns, 44}, {163, &kThreeColumns, 44}, {1000, &kThreeColumns, 44},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.fields);
    ReportFixture rs;
    header(rs.screen, "ROADS.DBF", c.fields, rs.scheme);
    const CellGrid want = expected_screen(*c.rows, c.name_col, "ROADS.DBF");
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        ASSERT_EQ(rs.screen.cell(row, col), want[row * kCols + col]) << row << "," << col;
      }
    }
    // Although the name is yellow, cyan must be the current colour when header returns.
    EXPECT_EQ(rs.screen.colors(), ReportFixture::settings_after(rs.scheme.c_cyan));
  }
}

TEST(Header, WritesTheRowsThenTheName) {
  ReportFixture rs;
  header(rs.screen, "A.DBF", 5, rs.scheme);
  EXPECT_EQ(rs.screen.cells(), expected_screen(kOneColumn, 44, "A.DBF"))
      << "four rows, the name, nothing else";
  // The name is written last, so the cursor stands right after it.
  EXPECT_EQ(rs.screen.cursor(), (Cursor{1, 49}));
}

struct NameCase {
  int64_t fields;
  std::string fname;
  std::string shown;  // what row 1 holds from the name's column
  int name_col;
  int edge;  // first column the name must leave alone
};

TEST(Header, FileNameTrimmedAndKeptInsideTheBoxOrScreen) {
  const std::string long_name = "ROADS_NETWORK_OF_THE_WHOLE_COUNTY_2024.DBF";
  // Room is edge minus name_col. For one column that is 58 - 44 = 14, so the long name becomes
  // nine characters, "~" and ".DBF". Trailing blanks go, leading ones stay.
  const NameCase cases[] = {
      {3, "ROADS.DBF   ", "ROADS.DBF", 44, 58},
      {3, "  LEAD.DBF ", "  LEAD.DBF", 44, 58},
      {3, "ABCDEFGH.DBF", "ABCDEFGH.DBF", 44, 58},
      {20, "ABCDEFGH.DBF", "ABCDEFGH.DBF", 47, 68},
      {40, "ABCDEFGH.DBF", "ABCDEFGH.DBF", 44, 80},
      {3, long_name, "ROADS_NET~.DBF", 44, 58},
      {20, long_name, "ROADS_NETWORK_OF~.DBF", 47, 68},
      {40, long_name, "ROADS_NETWORK_OF_THE_WHOLE_COUN~.DBF", 44, 80},
      {3,
       "STRA\xC3\x9F"
       "E.DBF",
       "STRA\xE1"
       "E.DBF",
       44, 58},
      {3, "", "", 44, 58},
      {3, "    ", "", 44, 58},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.fname + " with " + std::to_string(c.fields) + " fields");
    ReportFixture rs;
    // The same heading as it stands before the name, drawn on a separate fixture to compare row 1
    // with.
    const Screen::Saved before_name = [&] {
      ReportFixture empty;
      header(empty.screen, "", c.fields, empty.scheme);
      return empty.screen.save();
    }();
    header(rs.screen, c.fname, c.fields, rs.scheme);
    const int len = static_cast<int>(c.shown.size());
    ASSERT_LE(c.name_col + len, c.edge);
    EXPECT_EQ(row_text(rs.screen, 1, c.name_col, len), c.shown);
    for (int col = c.name_col; col < c.name_col + len; ++col) {
      EXPECT_EQ(rs.screen.cell(1, col).attr, kYellow);
    }
    // From the end of the name to the screen edge, border included, row 1 must match the baseline.
    for (int col = c.name_col + len; col < kCols; ++col) {
      EXPECT_EQ(rs.screen.cell(1, col), before_name.cells[kCols + col]) << col;
    }
  }
}

}  // namespace
}  // namespace tabscope
