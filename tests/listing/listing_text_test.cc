/*
 * Compares the text form of hand-built tables with the exact characters expected, columns
 * included. Readable tables go through text_table, failed ones through text_error_line, and the
 * findings of a deep check through both text_table and check_lines. The two deep tests share
 * checked_table, so a change to it alters what both must expect.
 */
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include "listing/listed_fixture.h"

namespace tabscope {
namespace {

using test::unreadable_table;

// No stored names are set, so the fixture takes each field's own name as the stored one;
// lower-case letters and code page 437 bytes given here reach the listing undecoded.
ListedTable readable(std::string file, std::vector<DbfField> fields, uint32_t records = 0) {
  test::ScreensView h;
  h.fields = std::move(fields);
  h.record_count = records;
  return test::readable_table(std::move(file), std::move(h));
}

// Each field is one byte wide, so n of them use n + 1 bytes.
std::vector<DbfField> numbered_fields(int n) {
  std::vector<DbfField> fields;
  for (int i = 1; i <= n; ++i) fields.push_back({"F" + std::to_string(i), 'L', 1, 0});
  return fields;
}

TEST(ListingText, TablesAsHeadingFieldLinesAndSummary) {
  // Bytes used start at 1 and leave memo fields out: the first table gives 1 + 10 + 10 + 1 = 22,
  // the second 1 + (44 + 256) = 301 with its 20 memo bytes apart. Names are padded to ten
  // characters, not bytes, so three glyphs get seven blanks however long their UTF-8 is. A control
  // byte in a field name shows as its glyph, but in a file name it becomes a question mark, as
  // does a byte that is no UTF-8, which keeps escape sequences from the terminal.
  const struct {
    const char* name;
    ListedTable table;
    std::string text;
  } cases[] = {
      {"three fields",
       readable("ROADS.DBF", {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}, {"OK", 'L', 1, 0}}, 12),
       "ROADS.DBF (dBASE III, cp437)\n"
       "  1 NAME       C   10  0\n"
       "  2 AMOUNT     N   10  2\n"
       "  3 OK         L    1  0\n"
       "Bytes Used: 22  Plus 0 Memo Bytes  12 Records\n"},
      {"memo fields and a wide character field",
       readable("m.dbf", {{"NOTES", 'M', 10, 0}, {"TEXT", 'C', 44, 1}, {"MORE", 'M', 10, 0}}),
       "m.dbf (dBASE III, cp437)\n"
       "  1 NOTES      M   10  0\n"
       "  2 TEXT       C   44  1\n"
       "  3 MORE       M   10  0\n"
       "Bytes Used: 301  Plus 20 Memo Bytes  0 Records\n"},
      {"decimals only for C and N",
       readable("d.dbf", {{"WHEN", 'D', 8, 3}, {"FLAG", 'L', 1, 9}, {"BIG", 'N', 20, 255}}),
       "d.dbf (dBASE III, cp437)\n"
       "  1 WHEN       D    8   0\n"
       "  2 FLAG       L    1   0\n"
       "  3 BIG        N   20 255\n"
       "Bytes Used: 30  Plus 0 Memo Bytes  0 Records\n"},
      {"decimals of two digits keep the screen's column",
       readable("p.dbf", {{"PCT", 'N', 120, 99}, {"NINE", 'N', 10, 9}}),
       "p.dbf (dBASE III, cp437)\n"
       "  1 PCT        N  120 99\n"
       "  2 NINE       N   10  9\n"
       "Bytes Used: 131  Plus 0 Memo Bytes  0 Records\n"},
      {"no fields, every record", readable("E.DBF", {}, 4294967295u),
       "E.DBF (dBASE III, cp437)\nBytes Used: 1  Plus 0 Memo Bytes  4294967295 Records\n"},
      {"glyphs of code page 437 and a ten-byte name",
       readable("g.dbf", {{"\x81\x01\xC9", 'C', 1, 0}, {"ABCDEFGHIJ", 'N', 3, 0}}),
       "g.dbf (dBASE III, cp437)\n"
       "  1 \u00FC\u263A\u2554        C    1  0\n"
       "  2 ABCDEFGHIJ N    3  0\n"
       "Bytes Used: 5  Plus 0 Memo Bytes  0 Records\n"},
      {"ASCII letters upper-cased, no other character, and a name past its column",
       readable("l.dbf", {{"ab\x81z\x1f", 'C', 1, 0}, {"a_name_of_many", 'N', 3, 0}}),
       "l.dbf (dBASE III, cp437)\n"
       "  1 AB\u00FCZ\u25BC      C    1  0\n"
       "  2 A_NAME_OF_MANY N    3  0\n"
       "Bytes Used: 5  Plus 0 Memo Bytes  0 Records\n"},
      {"control bytes in the file name", readable("a\x1b[2Jb\x9b.dbf", {}),
       "a?[2Jb?.dbf (dBASE III, cp437)\nBytes Used: 1  Plus 0 Memo Bytes  0 Records\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_table(c.table), c.text);
  }
}

TEST(ListingText, ManyFieldsWidenTheNumberColumn) {
  const std::string text = text_table(readable("W.DBF", numbered_fields(1000)));
  // The column grows from three places to four for every line, the first included, so that the
  // types stay aligned. The leading line break in the search ties the match to the start of a
  // line.
  EXPECT_NE(text.find("\n   1 F1         L    1  0\n"), std::string::npos);
  EXPECT_NE(text.find("\n 999 F999       L    1  0\n"), std::string::npos);
  EXPECT_NE(text.find("\n1000 F1000      L    1  0\n"), std::string::npos);
  // Asterisks are how dBASE shows a number too wide for its column; none may appear here.
  EXPECT_EQ(text.find('*'), std::string::npos);
  EXPECT_NE(text.find("Bytes Used: 1001  Plus 0"), std::string::npos);
}

TEST(ListingText, FailuresAreOneLineEach) {
  // The reason stands in parentheses, which go away with it when it is empty. A line break in the
  // name is replaced both in front and within the status text, or the failure would take more than
  // one line.
  const struct {
    ListedTable table;
    std::string line;
  } cases[] = {
      {unreadable_table("X.DBF", Status::database("no dbf"), "version byte 30h"),
       "X.DBF: Database error no dbf (version byte 30h)\n"},
      {unreadable_table("P.DBF", Status::database("field type"), "field 3 PRICE has type F"),
       "P.DBF: Database error field type (field 3 PRICE has type F)\n"},
      {unreadable_table("ROADS.DBF", Status::dos(2, "ROADS.DBT"), "no memo file ROADS.DBT"),
       "ROADS.DBF: DOS error 2, ROADS.DBT (no memo file ROADS.DBT)\n"},
      {unreadable_table("fifo\n.dbf", Status::dos(5, "fifo\n.dbf"), "a FIFO, not a regular file"),
       "fifo?.dbf: DOS error 5, fifo?.dbf (a FIFO, not a regular file)\n"},
      {unreadable_table("x", Status::dos(2, "x.DBF"), ""), "x: DOS error 2, x.DBF\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_error_line(c.table), c.line);
}

}  // namespace
}  // namespace tabscope

namespace tabscope {
namespace {

// A checked table of two fields, one problem of the header and three of the records.
ListedTable checked_table() {
  // The header's 5 records differ on purpose from the million read below, so the expected text
  // shows which count each line takes: the bytes line the header's, the last line the check's.
  ListedTable t = readable("ROADS.DBF", {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}}, 5);
  t.survey.problems = {{HeaderCode::kFileLong, "the file holds more"}};
  // The three problems cover the forms of a line: no field at all, then fields by index, 1 for
  // AMOUNT and 0 for NAME. One record takes the singular, 96 with three listed end in dots, and
  // two with both listed do not.
  t.records =
      RecordCheck{.records_read = 1000000,
                  .deleted_records = 12,
                  .overflow_values = 3,
                  .problems = {{RecordCode::kDeletionFlag, std::nullopt, 1, {17}, "bad flag"},
                               {RecordCode::kNumber, 1, 96, {3, 17, 90}, "\"abc\" is not a number"},
                               {RecordCode::kEncoding, 0, 2, {4, 5}, "\"\x01\" is not UTF-8"}}};
  return t;
}

TEST(ListingText, DeepListingAddsTheRecordsProblemsAndTheirSummary) {
  // The total of 4 adds the header's problem to the three of the records. The header's line has no
  // code and no record numbers, and the control byte quoted in the last problem shows as its
  // glyph.
  EXPECT_EQ(text_table(checked_table()),
            "ROADS.DBF (dBASE III, cp437)\n"
            "  1 NAME       C   10  0\n"
            "  2 AMOUNT     N   10  2\n"
            "Bytes Used: 21  Plus 0 Memo Bytes  5 Records\n"
            "  problem: the file holds more\n"
            "  problem: deletion_flag: bad flag (1 record: 17)\n"
            "  problem: number in AMOUNT: \"abc\" is not a number (96 records: 3, 17, 90 ...)\n"
            "  problem: encoding in NAME: \"\u263A\" is not UTF-8 (2 records: 4, 5)\n"
            "1000000 records read, 12 deleted, 4 problems\n");
}

TEST(ListingText, DeepCheckLinesEndWithTheSummaryOfATableWithProblems) {
  // Here each line starts with the file name instead of an indent, so a line still tells its table
  // when many are checked.
  EXPECT_EQ(check_lines(checked_table()),
            "ROADS.DBF: the file holds more\n"
            "ROADS.DBF: deletion_flag: bad flag (1 record: 17)\n"
            "ROADS.DBF: number in AMOUNT: \"abc\" is not a number (96 records: 3, 17, 90 ...)\n"
            "ROADS.DBF: encoding in NAME: \"\u263A\" is not UTF-8 (2 records: 4, 5)\n"
            "ROADS.DBF: 1000000 records read, 12 deleted, 4 problems\n");
  // A header problem alone still gets the summary; a sound table says nothing.
  ListedTable header_only = checked_table();
  // Clearing the problems leaves the check itself in place, so its counts still reach the summary;
  // a single problem takes the singular.
  header_only.records->problems.clear();
  EXPECT_EQ(check_lines(header_only),
            "ROADS.DBF: the file holds more\n"
            "ROADS.DBF: 1000000 records read, 12 deleted, 1 problem\n");
  header_only.survey.problems.clear();
  EXPECT_EQ(check_lines(header_only), "");
  // The search is for the capital R that ends the bytes line, which "records read" does not match.
  // Comparing from there to the end proves that no problem line comes between, and that
  // text_table, unlike check_lines, keeps the summary when there are no problems.
  EXPECT_EQ(text_table(header_only).substr(text_table(header_only).rfind("Records\n")),
            "Records\n1000000 records read, 12 deleted, 0 problems\n");
}

}  // namespace
}  // namespace tabscope
