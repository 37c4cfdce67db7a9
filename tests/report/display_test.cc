/*
 * Checks the field listing cell by cell, in one, two or three columns and over several pages. Each
 * test opens a structure table, draws the heading, and then lets display draw over it; the heading
 * has to come first because the expected pages start from a saved copy of it. ExpectedPage
 * rebuilds a page without calling compose, so a mistake there cannot hide in both sides of the
 * comparison. The scripted console supplies the keys for page waits and keeps the screen as it
 * stood at each wait, so earlier pages can be checked after display has returned.
 */
#include "report/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/compose.h"
#include "report/header.h"
#include "report_fixture.h"
#include "runtime/keys.h"
#include "structure_table.h"

namespace tabscope {
namespace {

using test::FixtureField;
using test::kCyan;
using test::kGreen;
using test::kMagenta;
using test::kMarkerAttr;
using test::kMarkerChar;
using test::kRed;
using test::kStart;
using test::kYellow;
using test::ReportFixture;
using test::StructureRow;
using test::StructureTables;

const std::string kPrompt = "Press any key to continue..";

// The line compose must give for a sample field, written out independently of it.
std::string expected_line(int number, const FixtureField& f) {
  char buf[48];
  // The parts add up to 24 columns for a name of up to ten characters: 3 + 1 + 10 + 1 + 1 + 2 + 3
  // + 1 + 2. Types other than C and N show 0 decimals.
  std::snprintf(buf, sizeof buf, "%3d %-10s %c  %3d %2d", number, f.name.c_str(), f.type, f.length,
                f.type == 'C' || f.type == 'N' ? f.decimals : 0);
  return buf;
}

uint8_t type_attr(char type) {
  switch (type) {
    case 'C':
      return kMagenta;
    case 'D':
      return kGreen;
    case 'L':
      return kCyan;
    case 'M':
      return kRed;
    // N is the one sample type that gets here; letters outside the five have a test of their own,
    // which expects the start colours.
    default:
      return kYellow;
  }
}

// What one page of the listing must look like, built cell by cell from the heading alone
// and the placement rule (field 54(p-1) + 18k + (r-4) + 1 on page p, column k, row r).
class ExpectedPage {
 public:
  // The cells are copied but the fields are held by reference, so the vector must outlive the
  // page.
  ExpectedPage(const Screen::Saved& heading, const std::vector<FixtureField>& fields)
      : grid_(heading.cells), fields_(fields) {}

  // There is no check against the row's end: text too long for its row would run on into the next
  // one.
  void put(int row, int col, const std::string& text, uint8_t attr) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      grid_[row * kCols + col + k] = Cell{static_cast<uint8_t>(text[k]), attr};
    }
  }
  // The field line of `number` at (row, col), if the table has that field.
  void field(int number, int row, int col) {
    // Numbers count from 1. Past the last field nothing is drawn, so the cells keep what the frame
    // or the blanking put there.
    if (number > static_cast<int>(fields_.size())) return;
    const FixtureField& f = fields_[number - 1];
    put(row, col, expected_line(number, f), type_attr(f.type));
  }
  const CellGrid& grid() const { return grid_; }

 private:
  CellGrid grid_;
  const std::vector<FixtureField>& fields_;
};

// Fields 1 to 18 go on rows 4 to 21, and the frame closes right below the last one. With no fields
// the loop does not run and the bottom edge lands on row 4. Cells between the frame and the line
// are left as the heading had them, so a stray write there shows up.
CellGrid one_column(const Screen::Saved& heading, const std::vector<FixtureField>& fields) {
  ExpectedPage page(heading, fields);
  const int n = static_cast<int>(fields.size());
  for (int r = 4; r < 4 + n; ++r) {
    page.put(r, 22, "\xBA ", kCyan);
    page.field(r - 3, r, 27);
    page.put(r, 58, "\xBA", kCyan);
  }
  page.put(4 + n, 22, "\xC8" + std::string(35, '\xCD') + "\xBC", kCyan);
  return page.grid();
}

CellGrid two_columns(const Screen::Saved& heading, const std::vector<FixtureField>& fields) {
  ExpectedPage page(heading, fields);
  // The frame keeps its full 18 rows however few fields the second column has. Row 4 holds fields
  // 1 and 19, row 21 fields 18 and 36.
  for (int r = 4; r < 22; ++r) {
    page.put(r, 13, "\xBA ", kCyan);
    page.field(r - 3, r, 15);
    page.field(18 + r - 3, r, 42);
    page.put(r, 68, "\xBA", kCyan);
  }
  page.put(22, 13, "\xC8" + std::string(54, '\xCD') + "\xBC", kCyan);
  return page.grid();
}

CellGrid three_columns(const Screen::Saved& heading, const std::vector<FixtureField>& fields, int p,
                       bool prompt) {
  ExpectedPage page(heading, fields);
  // Blanks are compared with their attribute too: cyan on the first page, yellow, the prompt's
  // colour, on later ones.
  for (int r = 4; r < kRows; ++r) page.put(r, 1, std::string(79, ' '), p == 1 ? kCyan : kYellow);
  for (int k = 0; k < 3; ++k) {
    // For example, on page 2 the second column's row 6 holds field 54 + 18 + 2 + 1 = 75, starting
    // at screen column 28.
    for (int r = 4; r < 22; ++r) page.field(54 * (p - 1) + 18 * k + (r - 4) + 1, r, 1 + 27 * k);
  }
  if (prompt) page.put(24, 50, kPrompt, kYellow);
  return page.grid();
}

void expect_screen(const CellGrid& got, const CellGrid& want, const std::string& what) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell& g = got[row * kCols + col];
      const Cell& w = want[row * kCols + col];
      // A failed assertion leaves this helper at the first differing cell, which spares the log up
      // to a screenful of messages; the calling test goes on.
      ASSERT_TRUE(g == w) << what << ": cell " << row << "," << col << " is '" << g.ch << "' attr "
                          << int(g.attr) << ", want '" << w.ch << "' attr " << int(w.attr);
    }
  }
}

// The screen as the summary leaves it for the listing: the heading over the marker cells.
Screen::Saved heading_for(ReportFixture& rs, int64_t tfields) {
  header(rs.screen, "", tfields, rs.scheme);
  return rs.screen.save();
}

TEST(Display, EveryLayoutAndPageCellByCell) {
  // Apart from 0 and 1, the counts lie on either side of a limit: 18 fields fill one column, 36
  // two, 54 a page, and 162 three pages.
  const int counts[] = {0, 1, 18, 19, 36, 37, 54, 55, 108, 109, 162, 163};
  for (int count : counts) {
    SCOPED_TRACE(std::to_string(count) + " fields");
    ReportFixture rs;
    StructureTables tables;
    const std::vector<FixtureField> fields = test::sample_fields(count);
    const int64_t tfields = tables.view(rs.tables, fields);
    const Screen::Saved heading = heading_for(rs, tfields);
    // With 163 fields nothing is listed: pages is 0, no key is awaited, and the heading is
    // expected back unchanged. With 109 there are three pages and so two waits, since the last
    // page returns without one.
    const int pages = count > 162 ? 0 : count > 108 ? 3 : count > 54 ? 2 : 1;
    const int waits = pages > 1 ? pages - 1 : 0;
    // One key per wait, then one the listing must leave alone.
    for (int k = 0; k < waits; ++k) rs.console.type({'a' + k});
    rs.console.type({'z'});

    display(rs.screen, rs.keyboard, rs.tables.structure_records(), rs.scheme);

    ASSERT_EQ(rs.console.shown().size(), static_cast<std::size_t>(waits));
    EXPECT_EQ(rs.console.blocking_waits(), waits);
    EXPECT_EQ(rs.console.keys_left(), 1u);
    if (waits > 0) {
      // After two waits the last key read is 'b'; the 'z' behind it must still be queued.
      EXPECT_EQ(rs.keyboard.lastkey(), 'a' + waits - 1);
    }
    for (int p = 1; p <= waits; ++p) {
      expect_screen(rs.console.shown()[p - 1].cells, three_columns(heading, fields, p, true),
                    "page " + std::to_string(p) + " at its wait");
    }
    CellGrid last = heading.cells;
    if (count < 19) {
      last = one_column(heading, fields);
    } else if (count < 37) {
      last = two_columns(heading, fields);
    } else if (pages > 0) {
      last = three_columns(heading, fields, pages, false);
    }
    expect_screen(rs.screen.cells(), last, "the screen it returns with");
    // The current colour ends as cyan for every count, even where the pages were drawn in yellow.
    EXPECT_EQ(rs.screen.colors(), ReportFixture::settings_after(rs.scheme.c_cyan));
  }
}

TEST(Display, OtherTypeLettersAreDrawnInTheStartColours) {
  // One row per layout's first column; the odd type sits in the middle of real ones.
  const int counts[] = {3, 20, 40};
  for (int count : counts) {
    SCOPED_TRACE(count);
    ReportFixture rs;
    StructureTables tables;
    std::vector<StructureRow> rows(count, StructureRow{"NAME", "C", 10, 0});
    // The second field falls on row 5 in all three layouts. The C field below it must be magenta
    // again, which shows that the odd type's colours do not carry over.
    rows[1] = {"ODD", "F", 4, 0};
    const int64_t tfields = tables.open_rows(rs.tables, rows);
    header(rs.screen, "", tfields, rs.scheme);
    display(rs.screen, rs.keyboard, rs.tables.structure_records(), rs.scheme);
    const int col = count < 19 ? 27 : count < 37 ? 15 : 1;
    EXPECT_EQ(test::row_text(rs.screen, 5, col, kFieldLineWidth), "  2 ODD        F    4  0");
    for (int c = col; c < col + kFieldLineWidth; ++c) {
      EXPECT_EQ(rs.screen.cell(5, c).attr, kStart) << c;
      EXPECT_EQ(rs.screen.cell(6, c).attr, kMagenta) << c;
    }
  }
}

TEST(Display, APageWaitTakesAnyKeyAndLeavesItsCode) {
  ReportFixture rs;
  StructureTables tables;
  const int64_t tfields = tables.view(rs.tables, test::sample_fields(60));
  header(rs.screen, "", tfields, rs.scheme);
  // Escape must not break off the listing: it turns the page like another key.
  rs.console.type({kKeyEscape});
  display(rs.screen, rs.keyboard, rs.tables.structure_records(), rs.scheme);
  EXPECT_EQ(rs.keyboard.lastkey(), kKeyEscape);
  EXPECT_EQ(rs.console.keys_left(), 0u);
  EXPECT_EQ(test::row_text(rs.screen, 4, 1, 4), " 55 ");
  // Page 2 begins with field 55 on row 4, so field 60 is on row 9.
  EXPECT_EQ(test::row_text(rs.screen, 9, 1, 4), " 60 ");
  EXPECT_EQ(test::row_text(rs.screen, 24, 50, kPrompt.size()), std::string(kPrompt.size(), ' '));
}

TEST(Display, WithNoTableOpenShowsTheEmptyFrameAndReturns) {
  // After an ignored error the summary lists with nothing open in the current area.
  ReportFixture rs;
  // Nothing has been opened in area B, so there are no structure records to list.
  rs.tables.select('B');
  const int64_t tfields = rs.tables.reccount();
  const Screen::Saved heading = heading_for(rs, tfields);
  display(rs.screen, rs.keyboard, rs.tables.structure_records(), rs.scheme);
  expect_screen(rs.screen.cells(), one_column(heading, {}), "no table");
  EXPECT_TRUE(rs.console.shown().empty());
}

}  // namespace
}  // namespace tabscope
