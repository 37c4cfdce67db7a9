// The deep check through the real binary: tables the test kit writes, sound ones of
// every dialect and type and one with each problem of the records, must come out of
// --json --deep, --check --deep and --list --deep with exactly the codes, fields, counts
// and record numbers their bytes hold. What is expected is worked out here from what
// was written; every JSON document is held to the listing's schema.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dbf_format.h"
#include "e2e/listing_run.h"
#include "support/dbf_fixture.h"
#include "support/dialect_table.h"

namespace tabscope::e2e {
namespace {

using Json = nlohmann::json;
using test::DbfLayout;
using test::DialectField;
using test::DialectTable;
using test::field;
using test::MemoKind;
using test::MemoSpec;
using test::TempDir;

// A problem the deep check must give: its code, its field ("" for a record-wide one),
// its count and the records it names, and words its text must hold.
struct Expected {
  // The code must equal the program's exactly, while words is a fragment looked for in the text;
  // left empty, it is found in whatever text there is. problems_of fills the same struct from the
  // JSON, and there words holds the whole text.
  std::string code;
  std::string field;
  // How many records have the problem, which can exceed the numbers listed in the next field: the
  // shifted column of twelve values counts 12 and names 1, 2 and 3.
  int count;
  std::vector<int> records;
  std::string words = "";
};

// The cases name these members with designated initializers, which C++ takes only in declaration
// order, so moving a member means reordering the cases too. The defaults describe a table with no
// memo file, no .cpg, nothing deleted and no problem.
struct Case {
  std::string what;
  DialectTable table;
  MemoSpec memo = {};
  std::optional<std::string> cpg = std::nullopt;
  std::vector<Expected> problems = {};
  int deleted = 0;
  // Values filled with asterisks are counted here and are no problem: the dBASE III case holds
  // "********" in one PRICE cell and expects an overflow of 1 beside an empty problem list.
  int overflow = 0;
  // The records read, when not those written.
  std::optional<int> read = std::nullopt;
};

// The widths add up to 20 + 8 + 8 + 1 = 37 bytes, 38 with the deletion flag. The --list test has
// that 38 in its expected text, so a change of width must be carried there.
const std::vector<DialectField> kPlain = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2),
                                          field("SOLD", 'D', 8), field("PAID", 'L', 1)};

// `n` rows of the plain fields, each with `price` in PRICE.
std::vector<std::vector<std::string>> rows_with_price(int n, const std::string& price) {
  return std::vector<std::vector<std::string>>(n, {"R", price, "20240131", "T"});
}

// A Visual FoxPro T value: Julian day and milliseconds, little-endian.
std::string vfp_datetime(uint32_t julian, uint32_t ms) {
  // Starts as eight NUL bytes that the loop overwrites. Day 2460341 is 00258AB5h, so the first
  // half becomes B5 8A 25 00; 86400000 ms is 05265C00h, so the second becomes 00 5C 26 05.
  std::string s(8, '\0');
  for (int i = 0; i < 4; ++i) {
    s[i] = static_cast<char>(julian >> (8 * i));
    s[4 + i] = static_cast<char>(ms >> (8 * i));
  }
  return s;
}

// Rows and cells may be fewer than the records and fields of a table; what the kit puts in their
// place must pass as sound too. The time in the Visual FoxPro case, 86399999 ms, is the last
// millisecond of a day, one below the value the problem cases use.
std::vector<Case> sound_cases() {
  const MemoSpec dbt3{.kind = MemoKind::kDbase3, .memos = {"a memo", "another"}};
  const MemoSpec dbt4{.kind = MemoKind::kDbase4, .block_size = 1024, .memos = {"a memo"}};
  const MemoSpec fpt{.kind = MemoKind::kFoxPro, .block_size = 64, .memos = {"one", "two"}};
  // The block numbers come from the same specs that are written as the memo files, so the pointers
  // put in the cells follow when a spec changes.
  const std::vector<uint32_t> b3 = test::memo_blocks(dbt3);
  const std::vector<uint32_t> b4 = test::memo_blocks(dbt4);
  const std::vector<uint32_t> bf = test::memo_blocks(fpt);
  std::vector<DialectField> with_memo = kPlain;
  with_memo.push_back(field("NOTES", 'M', 10));
  return {
      {.what = "dBASE III: nulls of every kind, numbers as writers pad them, memo text",
       .table = {.version = 0x83,
                 .fields = with_memo,
                 .records = 7,
                 .cells = {{"a", "    1.50", "20240229", "t", test::memo_cell(b3[0], 10)},
                           {"", "", "        ", " ", test::memo_cell(b3[1], 10)},
                           {"b", std::string(8, '\0'), std::string(8, '\0'), "?", ""},
                           {"c", "       .", "00000000", "n", ""},
                           {"d", "********", "20240131", "Y", ""},
                           {"e", std::string("\0\0-.5\0\0\0", 8), "20240131", "F", ""},
                           {"f", "  +5.   ", "20240131", "N", ""}},
                 .flags = {kDbfLiveRecord, '*'}},
       .memo = dbt3,
       .deleted = 1,
       .overflow = 1},
      {.what = "dBASE IV with its memo blocks",
       .table = {.version = 0x8B,
                 .fields = with_memo,
                 .records = 2,
                 .cells = {{"a", "1", "20240131", "T", test::memo_cell(b4[0], 10)}}},
       .memo = dbt4},
      {.what = "FoxPro with text and picture memos",
       .table = {.version = 0xF5,
                 .fields = {field("NOTES", 'M', 10), field("PIC", 'G', 10),
                            field("AREA", 'F', 20, 5)},
                 .records = 1,
                 .cells = {{test::memo_cell(bf[0], 10), test::memo_cell(bf[1], 10),
                            "       -12.50000"}}},
       .memo = fpt},
      {.what = "Visual FoxPro: every type, null flags that fit",
       .table = {.version = 0x30,
                 .layout = DbfLayout::kBacklink,
                 .fields = {field("ID", 'I', 4, 0, test::kVfpAutoincrement),
                            field("NAME", 'C', 30, 0, kVfpFlagNullable), field("PRICE", 'Y', 8, 4),
                            field("RATE", 'B', 8, 2), field("WHEN", 'T', 8, 0, kVfpFlagNullable),
                            field("TAG", 'V', 12, 0, kVfpFlagNullable),
                            field("_NullFlags", '0', 1, 0, kVfpFlagSystem | kVfpFlagBinary)},
                 .records = 2,
                 .cells = {{"", "x", "", "", vfp_datetime(2460341, 86'399'999)}}}},
      {.what = "dBASE 7 and its own types",
       .table = {.version = 0x04,
                 .layout = DbfLayout::kDbase7,
                 .fields = {field("NAME", 'C', 40), field("ID", '+', 4), field("SEEN_AT", '@', 8),
                            field("RATIO", 'O', 8), field("QTY", 'I', 4), field("OK", 'L', 1)},
                 .records = 2}},
      {.what = "UTF-8 by its .cpg, and UTF-8 it is",
       .table = {.fields = kPlain, .records = 1, .cells = {{"Z\xC3\xBCrich"}}},
       .cpg = "UTF-8"},
      {.what = "text beyond ASCII under the default code page that is no UTF-8",
       .table = {.fields = kPlain, .records = 2, .cells = {{"Z\xC3\xBCrich"}, {"Z\x81rich"}}}},
  };
}

// The order of the cases matters: the --list test takes the one at index 1. Within a case the
// problems stand in the order the program gives them, as they are compared by position. Record
// numbers count from 1, so the flags {' ', 1Ah, '*', 00h, ' ', 1Ah} are wrong in records 2, 4 and
// 6, and the asterisk in record 3 is a deletion.
std::vector<Case> problem_cases() {
  const MemoSpec dbt3{.kind = MemoKind::kDbase3, .memos = {"a memo"}};
  // A dBASE III memo that runs to the end of its file with no 1Ah.
  const MemoSpec unended{.kind = MemoKind::kDbase3, .memos = {"cut short"}, .cut = 512 - 9};
  // Copies the plain fields before adding the memo column, so kPlain stays as it is for the other
  // cases. Ten bytes is also the width of the hand-written pointers, such as "       1x2".
  std::vector<DialectField> with_memo = kPlain;
  with_memo.push_back(field("NOTES", 'M', 10));
  std::vector<DialectField> nullable;
  // Each of these nullable fields needs one bit for its null flag. The one-byte flag field below
  // has eight, enough for N1 to N8; N9 would need a ninth, so the problem is expected at N9 in
  // both records.
  for (int i = 1; i <= 9; ++i) {
    nullable.push_back(field("N" + std::to_string(i), 'C', 2, 0, kVfpFlagNullable));
  }
  nullable.push_back(field("_NullFlags", '0', 1, 0, kVfpFlagSystem | kVfpFlagBinary));
  // The same bad cell in every row, twelve times here and nine times below. Twelve rows must be
  // reported as one column_shift with no number problem beside it; nine must stay a plain number
  // problem, so the two cases hold the limit between them.
  std::vector<std::vector<std::string>> shifted = rows_with_price(12, "0  85097");
  std::vector<std::vector<std::string>> few_shifted = rows_with_price(9, "0  85097");
  return {
      {.what = "flag bytes that are neither blank nor '*', an end-of-file mark among them",
       .table = {.fields = kPlain, .records = 6, .flags = {' ', 0x1A, '*', 0x00, ' ', 0x1A}},
       .problems = {{"deletion_flag", "", 3, {2, 4, 6}, "00h, 1Ah (an end-of-file mark"}},
       .deleted = 1},
      {.what = "not a number, not a date, not a logical",
       .table = {.fields = kPlain,
                 .records = 5,
                 .cells = {{"a", "abc", "20241340", "X"},
                           {},
                           {"c", "1.2.3", "20240230", "T"},
                           {},
                           {"e", "1", "2024013", "x"}}},
       .problems = {{"number", "PRICE", 2, {1, 3}, "\"abc\""},
                    {"date", "SOLD", 3, {1, 3, 5}, "\"20241340\""},
                    {"logical", "PAID", 2, {1, 5}, "\"X\""}}},
      {.what = "a date and time of an impossible time",
       .table = {.version = 0x30,
                 .layout = DbfLayout::kBacklink,
                 .fields = {field("WHEN", 'T', 8)},
                 .records = 3,
                 .cells = {{vfp_datetime(2460341, 0)},
                           {vfp_datetime(2460341, 86'400'000)},
                           {vfp_datetime(0, 5)}}},
       .problems = {{"datetime", "WHEN", 1, {2}, "86400000 ms"}}},
      {.what = "memo pointers past the end of the file, and one that is no number",
       .table = {.version = 0x83,
                 .fields = with_memo,
                 .records = 3,
                 .cells = {{"a", "1", "20240131", "T", "        90"},
                           {"b", "1", "20240131", "T", "       1x2"},
                           {"c", "1", "20240131", "T", "        91"}}},
       .memo = dbt3,
       .problems = {{"memo_pointer", "NOTES", 3, {1, 2, 3}, "90"}}},
      {.what = "a memo block with no end mark before the file's end",
       .table = {.version = 0x83,
                 .fields = with_memo,
                 .records = 1,
                 .cells = {{"a", "1", "20240131", "T", test::memo_cell(1, 10)}}},
       .memo = unended,
       .problems = {{"memo_block", "NOTES", 1, {1}}}},
      {.what = "null flags past the flag field",
       .table = {.version = 0x30, .layout = DbfLayout::kBacklink, .fields = nullable, .records = 2},
       .problems = {{"null_flags", "N9", 2, {1, 2}, "1 bytes"}}},
      {.what = "a number column whose bytes are no number in any record",
       .table = {.fields = kPlain, .records = 12, .cells = shifted},
       .problems = {{"column_shift", "PRICE", 12, {1, 2, 3}, "none of its 12 values is a number"}}},
      {.what = "nine values that are no number are only that",
       .table = {.fields = kPlain, .records = 9, .cells = few_shifted},
       .problems = {{"number", "PRICE", 9, {1, 2, 3}, "\"0  85097\" is not a number"}}},
      {.what = "UTF-8 text under the default code page",
       .table = {.fields = kPlain,
                 .records = 3,
                 .cells = {{"plain"}, {"Z\xC3\xBCrich"}, {"caf\xC3\xA9"}}},
       .problems = {{"encoding", "", 2, {2, 3}, "--encoding utf-8"}}},
      {.what = "text that is no UTF-8 in a table whose .cpg says UTF-8",
       .table = {.fields = kPlain, .records = 2, .cells = {{"Z\xFCrich"}, {"ok"}}},
       .cpg = "UTF-8",
       .problems = {{"encoding", "NAME", 1, {1}, "Z\\xFCrich"}}},
      {.what = "a header that counts far more records than the file holds",
       .table = {.fields = kPlain, .records = 3, .record_count = 4'000'000'000u},
       .read = 3},
  };
}

// Each case gets one of its own, so no memo or .cpg file of an earlier case lies beside its table.
// The name T.DBF is also spelled out in line_start and in the summary line of expect_check.
struct Written {
  TempDir dir;
  std::string file = "T.DBF";
};

void write_case(const Case& c, Written& w) {
  test::write_dialect_table(w.dir.path(), w.file, c.table, c.memo, c.cpg);
}

// The record problems of a table's JSON object as the expected ones are put.
std::vector<Expected> problems_of(const Json& table) {
  std::vector<Expected> out;
  for (const Json& p : table["record_problems"]) {
    std::vector<int> records = p["records"].get<std::vector<int>>();
    // A null field in the JSON marks a problem of the whole record and becomes "", the form the
    // cases use, so both sides compare as plain strings.
    out.push_back({p["code"], p["field"].is_null() ? "" : p["field"].get<std::string>(), p["count"],
                   records, p["text"]});
  }
  return out;
}

// Needs write_case to have run for w. The exit status must be 0 even where problems are found:
// with --json they are data in the document, while --check turns them into status 1.
void expect_json(const Case& c, const Written& w) {
  const PlainRun run = listing(w.dir.path(), {"--json", "--deep", w.file});
  EXPECT_EQ(run.code, 0) << c.what << run.err;
  const Json table = Json::parse(run.out)["tables"].at(0);
  ASSERT_TRUE(table["ok"].get<bool>()) << c.what << run.out;
  EXPECT_EQ(table["records_read"], c.read.value_or(static_cast<int>(c.table.records))) << c.what;
  EXPECT_EQ(table["deleted_records"], c.deleted) << c.what;
  EXPECT_EQ(table["overflow_values"], c.overflow) << c.what;
  const std::vector<Expected> got = problems_of(table);
  // Equal sizes are required before the loop, which indexes the expected list by positions in the
  // one received.
  ASSERT_EQ(got.size(), c.problems.size()) << c.what << "\n" << table["record_problems"].dump(1);
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Expected& want = c.problems[i];
    EXPECT_EQ(got[i].code, want.code) << c.what;
    EXPECT_EQ(got[i].field, want.field) << c.what;
    EXPECT_EQ(got[i].count, want.count) << c.what;
    EXPECT_EQ(got[i].records, want.records) << c.what;
    EXPECT_NE(got[i].words.find(want.words), std::string::npos) << c.what << ": " << got[i].words;
  }
}

// The line --check --deep gives a problem, up to its text, and its end.
std::string line_start(const Expected& p) {
  return "T.DBF: " + p.code + (p.field.empty() ? "" : " in " + p.field) + ": ";
}
std::string line_end(const Expected& p) {
  // A count of 2 in records 1 and 3 gives " (2 records: 1, 3)", a count of 1 in record 2 gives "
  // (1 record: 2)", and 12 with records 1, 2 and 3 gives " (12 records: 1, 2, 3 ...)".
  std::string end = " (" + std::to_string(p.count) + (p.count == 1 ? " record" : " records");
  for (std::size_t i = 0; i < p.records.size(); ++i) {
    end += (i ? ", " : ": ") + std::to_string(p.records[i]);
  }
  return end + (p.count > 3 ? " ...)" : ")");
}

// header_sound says whether the header alone gives no problem. It has to be passed in because the
// case lists only problems of the records, yet a header problem also prints a line and makes the
// status 1.
void expect_check(const Case& c, const Written& w, bool header_sound) {
  const PlainRun run = listing(w.dir.path(), {"--check", "--deep", w.file});
  const bool sound = header_sound && c.problems.empty();
  EXPECT_EQ(run.code, sound ? 0 : 1) << c.what << run.out;
  // A sound table prints nothing at all, not even the closing count, so there are no lines to take
  // apart.
  if (sound) {
    EXPECT_EQ(run.out, "") << c.what;
    return;
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = run.out.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(run.out.substr(at, nl - at));
  }
  // At least, not exactly: header problems may come first. The check also keeps the unsigned
  // subtraction below from wrapping and back() from being called on an empty list.
  ASSERT_GE(lines.size(), c.problems.size() + 1) << c.what << run.out;
  // The record problems are the last lines before the summary. With three of them in four lines,
  // first is 4 - 1 - 3 = 0; a header problem ahead would make it 1.
  const std::size_t first = lines.size() - 1 - c.problems.size();
  for (std::size_t i = 0; i < c.problems.size(); ++i) {
    const std::string& line = lines[first + i];
    EXPECT_TRUE(line.starts_with(line_start(c.problems[i]))) << c.what << ": " << line;
    EXPECT_TRUE(line.ends_with(line_end(c.problems[i]))) << c.what << ": " << line;
  }
  const int read = c.read.value_or(static_cast<int>(c.table.records));
  // Counts the header's problem lines too, so the summary is held to the lines really printed
  // rather than to the case's list.
  const std::size_t problems = lines.size() - 1;
  EXPECT_EQ(lines.back(), "T.DBF: " + std::to_string(read) + (read == 1 ? " record" : " records") +
                              " read, " + std::to_string(c.deleted) + " deleted, " +
                              std::to_string(problems) + (problems == 1 ? " problem" : " problems"))
      << c.what;
}

TEST(ListingDeep, SoundTablesOfEveryDialectAndTypeHaveNoProblem) {
  for (const Case& c : sound_cases()) {
    Written w;
    write_case(c, w);
    expect_json(c, w);
    expect_check(c, w, true);
  }
}

TEST(ListingDeep, EachProblemOfTheRecordsIsNamedCountedAndPlaced) {
  for (const Case& c : problem_cases()) {
    Written w;
    write_case(c, w);
    expect_json(c, w);
    // The one case that stores a record count of its own has a wrong header and no record problem,
    // so --check must still exit with 1; in the others the header is sound.
    expect_check(c, w, !c.table.record_count.has_value());
  }
}

TEST(ListingDeep, TheListGivesTheSameLinesUnderTheSummaryAndExitsAsToday) {
  Written w;
  write_case(problem_cases()[1], w);
  const PlainRun run = listing(w.dir.path(), {"--list", "--deep", w.file});
  EXPECT_EQ(run.code, 0) << run.err;
  // The problems must follow the summary line directly and in this order. 38 is the record length,
  // 1 + 20 + 8 + 8 + 1.
  EXPECT_NE(run.out.find("Bytes Used: 38  Plus 0 Memo Bytes  5 Records\n"
                         "  problem: number in PRICE: \"abc\" is not a number (2 records: 1, 3)\n"
                         "  problem: date in SOLD: "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("(2 records: 1, 5)\n5 records read, 0 deleted, 3 problems\n"))
      << run.out;
  // Without --deep the listing reads no record.
  const PlainRun plain = listing(w.dir.path(), {"--check", w.file});
  // The header of this table is sound and its faults lie in the records, so the plain check must
  // pass it in silence.
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.out, "");
}

TEST(ListingDeep, DeepAloneIsAUsageError) {
  TempDir dir;
  const PlainRun run = listing(dir.path(), {"--deep"});
  EXPECT_EQ(run.code, 2);
  EXPECT_TRUE(run.err.starts_with("tabscope: --deep goes with --check, --json or --list\n"))
      << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tabscope::e2e
