// The records of tables of every dialect through the real binary: --csv, --records and
// --deleted on tables the test kit writes with each type, nulls, deleted records, memo
// text and binary memos, the overflow mark and each problem, read back with Python's
// csv and json modules and held to what their bytes say; every JSON line is held to the
// records' schema.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/listing_run.h"
#include "e2e/program_run.h"
#include "support/dbf_fixture.h"
#include "support/dialect_table.h"

namespace tabscope::e2e {
namespace {

using Json = nlohmann::json;
using test::DbfLayout;
using test::DialectTable;
using test::MemoKind;
using test::MemoSpec;
using test::TempDir;

// Reads the output back: CSV rows as lists of strings, JSON Lines as objects (each
// held to the schema), as one JSON array.
constexpr char kReadBack[] =
    "import csv, json, sys, jsonschema\n"
    "form, schema_path, path = sys.argv[1:]\n"
    "text = open(path, encoding='utf-8', newline='').read()\n"
    "if form == '--csv':\n"
    "  rows = list(csv.reader(text.splitlines(keepends=True)))\n"
    "else:\n"
    "  schema = json.load(open(schema_path))\n"
    "  rows = [json.loads(line) for line in text.split('\\n') if line]\n"
    "  for row in rows: jsonschema.validate(row, schema)\n"
    "print(json.dumps(rows))\n";

// The code and err here are those of the program run, not of the Python reader. rows stays a null
// Json when the reader fails.
struct ReadBack {
  int code;
  Json rows;
  std::string err;
  std::string out;  // as written
};

// Runs the program, saves its standard output in the test's directory and has Python parse that
// file. The first argument must be the form, --csv or --records, since args.front() also tells the
// script how to read; whatever is not --csv is read as JSON Lines.
ReadBack records(const TempDir& dir, const std::vector<std::string>& args) {
  const PlainRun run = listing(dir.path(), args);
  // One test may call this several times on the same directory, so the files of the call before go
  // first.
  std::remove(dir.file("out.txt").c_str());
  std::remove(dir.file("read.py").c_str());
  test::write_bytes(dir.file("out.txt"), std::vector<uint8_t>(run.out.begin(), run.out.end()));
  // The array's size counts the closing NUL of the literal, which must not end up in the script;
  // hence the minus one.
  test::write_bytes(dir.file("read.py"),
                    std::vector<uint8_t>(kReadBack, kReadBack + sizeof kReadBack - 1));
  // Standard error is joined to standard output so that a traceback or a schema violation appears
  // in the failure message below.
  const test::ShellRun back =
      test::run_shell("python3 " + dir.file("read.py") + " " + args.front() +
                      " " TABSCOPE_RECORDS_SCHEMA " " + dir.file("out.txt") + " 2>&1");
  EXPECT_EQ(back.status, 0) << back.out;
  // A failed reader leaves a traceback in back.out, and parsing that would throw. The null Json
  // lets the caller's comparisons fail as ordinary expectations instead.
  return {run.code, back.status == 0 ? Json::parse(back.out) : Json(), run.err, run.out};
}

// A dBASE III table with every type of its own, a memo file, nulls, a deleted record
// and the overflow mark.
DialectTable dbase3(const MemoSpec& memo) {
  // The memo cells below hold the block numbers where the texts start, so `memo` must have at
  // least two texts.
  const std::vector<uint32_t> blocks = test::memo_blocks(memo);
  DialectTable t;
  t.version = 0x83;
  // NAME stands here twice on purpose: the output has to tell the columns apart, and the second
  // one becomes NAME_2.
  t.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 5, 1}, {"DAY", 'D', 8},
              {"OK", 'L', 1},   {"NOTE", 'M', 10},  {"NAME", 'C', 2}};
  t.records = 4;
  // The second record is empty throughout, the third has the overflow mark filling all five places
  // of QTY, and the fourth has an all-zero date and a "?" logical, which both read as null. " -.5"
  // must gain its zero and come out as -0.5.
  t.cells = {{"a, \"b\"", "  1.5", "20240131", "T", test::memo_cell(blocks[0], 10), "x"},
             {"", "", "", " ", "", ""},
             {"gone", "*****", "19991231", "F", "", "y"},
             {"ab\ncd", " -.5", "00000000", "?", test::memo_cell(blocks[1], 10), "z"}};
  // Only the third record is marked deleted, so it appears only in the runs with --deleted.
  t.flags = {' ', ' ', '*', ' '};
  return t;
}

TEST(Records, DbaseTableInEachForm) {
  TempDir dir;
  // Byte 82h is é in code page 437, which is how this table is read, so the second memo comes back
  // as "café".
  const MemoSpec memo{MemoKind::kDbase3, 512, {"first\r\nmemo", "caf\x82"}};
  test::write_dialect_table(dir.path(), "T.DBF", dbase3(memo), memo);

  const ReadBack csv = records(dir, {"--csv", "T.DBF"});
  EXPECT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  // CSV has no null: the empty name and the null number of record 2 are both empty strings here.
  // The line breaks inside NAME and NOTE must survive the quoting.
  EXPECT_EQ(csv.rows, Json::parse(R"([
    ["NAME", "QTY", "DAY", "OK", "NOTE", "NAME_2"],
    ["a, \"b\"", "1.5", "2024-01-31", "true", "first\r\nmemo", "x"],
    ["", "", "", "", "", ""],
    ["ab\ncd", "-0.5", "", "", "café", "z"]])"));

  const ReadBack json = records(dir, {"--records", "T.DBF"});
  EXPECT_EQ(json.code, 0) << json.err;
  // _record is the position in the table and not a count of the rows written, so leaving out the
  // deleted record makes the numbers go 1, 2, 4. An empty character field is "", while the other
  // types give null.
  EXPECT_EQ(json.rows, Json::parse(R"([
    {"_record": 1, "NAME": "a, \"b\"", "QTY": 1.5, "DAY": "2024-01-31", "OK": true,
     "NOTE": "first\r\nmemo", "NAME_2": "x"},
    {"_record": 2, "NAME": "", "QTY": null, "DAY": null, "OK": null, "NOTE": null, "NAME_2": ""},
    {"_record": 4, "NAME": "ab\ncd", "QTY": -0.5, "DAY": null, "OK": null, "NOTE": "café",
     "NAME_2": "z"}])"));

  const ReadBack deleted = records(dir, {"--records", "--deleted", "T.DBF"});
  ASSERT_EQ(deleted.rows.size(), 4u);
  EXPECT_EQ(deleted.rows[2], Json::parse(R"({"_record": 3, "_deleted": true, "NAME": "gone",
    "QTY": null, "DAY": "1999-12-31", "OK": false, "NOTE": null, "NAME_2": "y"})"));
  // Comparing parsed objects says nothing about the order of their keys, so the order is checked
  // on the raw text.
  EXPECT_TRUE(deleted.out.starts_with(R"({"_record":1,"_deleted":false,"NAME":)")) << deleted.out;
  const ReadBack csv_deleted = records(dir, {"--csv", "--deleted", "T.DBF"});
  // The heading and four records make five rows, so record 3 is at index 3. Its overflow mark in
  // QTY becomes an empty string.
  ASSERT_EQ(csv_deleted.rows.size(), 5u);
  EXPECT_EQ(csv_deleted.rows[0][0], "_deleted");
  EXPECT_EQ(csv_deleted.rows[3],
            Json::parse(R"(["true", "gone", "", "1999-12-31", "false", "", "y"])"));
  EXPECT_EQ(csv_deleted.rows[1][0], "false");
}

// Each problem: the value written as stored, a line on standard error, exit status 1.
TEST(Records, EachProblemIsWrittenAsStoredAndReported) {
  struct Case {
    std::string what;
    DialectTable table;
    MemoSpec memo;
    // A value that cannot be converted is expected as a string, even in a numeric or logical
    // field.
    Json rows;  // --records
    std::vector<std::string> err;
  };
  // This base table has no cells of its own. Where a case adds none, the test kit fills them in,
  // which is where the 1, 2, 2024-01-31 and true of the short file come from.
  DialectTable plain;
  plain.fields = {{"N", 'N', 4}, {"D", 'D', 8}, {"L", 'L', 1}};
  plain.records = 2;
  DialectTable bad_values = plain;
  // 20241340 has eight digits but names month 13 and day 40, so it fails as a date and not for its
  // form. The second record is good and shows that reading goes on after a problem.
  bad_values.cells = {{" abc", "20241340", "X"}, {"  12", "20240101", "y"}};
  DialectTable bad_flag = plain;
  bad_flag.cells = {{"   1", "20240101", "T"}, {"   2", "20240102", "F"}};
  // Neither byte is a valid flag, yet both records are still written as live ones.
  bad_flag.flags = {0x1A, 0x00};
  DialectTable short_file = plain;
  short_file.records = 3;
  // A record is 14 bytes: the flag, then 4, 8 and 1. Only 3 bytes of the third one remain, so it
  // must not be written at all.
  short_file.cut = 12;  // the end mark and 11 bytes of the third record
  const MemoSpec memo{MemoKind::kDbase3, 512, {"text"}};
  DialectTable past_end;
  past_end.version = 0x83;
  past_end.fields = {{"M", 'M', 10}};
  past_end.records = 1;
  // The memo file has 1024 bytes in blocks of 512, so block 99 would start at byte 50688. The same
  // table also serves the case with no memo file, where the value is null instead of "99".
  past_end.cells = {{"        99"}};
  const Case cases[] = {
      {"abc in N, 20241340 in D, X in L",
       bad_values,
       {},
       Json::parse(R"([{"_record": 1, "N": "abc", "D": "20241340", "L": "X"},
                       {"_record": 2, "N": 12, "D": "2024-01-01", "L": true}])"),
       {"T.DBF: record 1, N: \"abc\" is not a number",
        "T.DBF: record 1, D: \"20241340\" is not a date",
        "T.DBF: record 1, L: \"X\" is not a logical value"}},
      {"bad flag bytes",
       bad_flag,
       {},
       Json::parse(R"([{"_record": 1, "N": 1, "D": "2024-01-01", "L": true},
                       {"_record": 2, "N": 2, "D": "2024-01-02", "L": false}])"),
       {"T.DBF: record 1: the flag byte is 1Ah, an end-of-file mark inside the records",
        "T.DBF: record 2: the flag byte is 00h, neither 20h (live) nor 2Ah (deleted)"}},
      {"a short file",
       short_file,
       {},
       Json::parse(R"([{"_record": 1, "N": 1, "D": "2024-01-31", "L": true},
                       {"_record": 2, "N": 2, "D": "2024-01-31", "L": true}])"),
       {"T.DBF: the file ends after 2 whole records, but its header counts 3"}},
      {"a memo block past the end",
       past_end,
       memo,
       Json::parse(R"([{"_record": 1, "M": "99"}])"),
       {"T.DBF: record 1, M: memo block 99 lies past the end of T.DBT (1024 bytes)"}},
      {"no memo file",
       past_end,
       {},
       Json::parse(R"([{"_record": 1, "M": null}])"),
       {"T.DBF: the table has memo fields, but its memo file T.DBT cannot be opened (DOS error "
        "2, T.DBT): its memo values are null"}},
  };
  for (const Case& c : cases) {
    // Every case writes T.DBF, so each needs a directory of its own; a T.DBT left by an earlier
    // case would spoil the one that expects no memo file.
    TempDir dir;
    test::write_dialect_table(dir.path(), "T.DBF", c.table, c.memo);
    const ReadBack run = records(dir, {"--records", "T.DBF"});
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_EQ(run.rows, c.rows) << c.what;
    std::string expected;
    for (const std::string& line : c.err) expected += line + "\n";
    // The whole of standard error is compared, so the order of the lines counts and an extra line
    // fails the case.
    EXPECT_EQ(run.err, expected) << c.what;
  }
}

// Visual FoxPro's types, its memo file with text and binary memos, and _NullFlags.
TEST(Records, VisualFoxProTable) {
  TempDir dir;
  // The second memo begins with a NUL, so its length is given explicitly. It is the binary one,
  // and its bytes 00 FF come back in base64 as "AP8=".
  MemoSpec memo{MemoKind::kFoxPro, 64, {"fox text", std::string("\x00\xff", 2)}};
  memo.types = {1, 2};
  const std::vector<uint32_t> blocks = test::memo_blocks(memo);
  DialectTable t;
  t.version = 0x30;
  t.layout = DbfLayout::kBacklink;
  t.language_driver = 0x03;  // cp1252
  // The last number of a field is its flags: 2 makes NAME nullable, 1 marks _NullFlags as a system
  // field, which is kept out of the output. NAME is the only nullable field, so bit 0 of
  // _NullFlags is its null bit.
  t.fields = {{"WHEN", 'T', 8}, {"PRICE", 'Y', 8},      {"NOTE", 'M', 4},
              {"PIC", 'M', 4},  {"NAME", 'C', 4, 0, 2}, {"_NullFlags", '0', 1, 0, 1}};
  t.records = 2;
  auto le = [](uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  // WHEN is a Julian day number and the milliseconds since midnight: 2460311 is 2024-01-01, and
  // 45296000 ms is 12:34:56. PRICE is an integer of ten-thousandths, so 123456 is 12.3456.
  t.cells = {{le(2460311, 4) + le(45296000, 4), le(123456, 8), test::memo_cell(blocks[0], 4),
              test::memo_cell(blocks[1], 4), "\xe9t\xe9 ", "\x00"},
             {le(0, 8), le(0, 8), le(0, 4), le(0, 4), "    ", "\x01"}};
  test::write_dialect_table(dir.path(), "V.DBF", t, memo);
  const ReadBack run = records(dir, {"--records", "V.DBF"});
  EXPECT_EQ(run.code, 0) << run.err;
  // In the second record, zero bytes mean null for the date-time and the memos but a real 0.0 for
  // the currency. NAME is null through its bit, although its cell holds four blanks.
  EXPECT_EQ(run.rows, Json::parse(R"([
    {"_record": 1, "WHEN": "2024-01-01T12:34:56", "PRICE": 12.3456, "NOTE": "fox text",
     "PIC": "AP8=", "NAME": "été"},
    {"_record": 2, "WHEN": null, "PRICE": 0.0, "NOTE": null, "PIC": null, "NAME": null}])"));
}

// The other dialects through the binary: their memo files and their own types.
TEST(Records, EachDialect) {
  struct Case {
    std::string what;
    DialectTable table;
    MemoSpec memo;
    Json rows;
  };
  // dBASE 7 stores its binary values with the highest byte first, the reverse of the Visual FoxPro
  // cells above.
  auto be = [](uint64_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  // The control byte 1Fh inside the text must not end the memo; it comes out as an escape in the
  // JSON.
  const MemoSpec dbase4{MemoKind::kDbase4, 1024, {"four\x1fmemo"}};
  const MemoSpec foxpro{MemoKind::kFoxPro, 32, {"fox"}};
  DialectTable foxbase;
  foxbase.version = 0x02;
  foxbase.fields = {{"NAME", 'C', 4}, {"N", 'F', 6, 2}};
  foxbase.records = 1;
  foxbase.cells = {{"ab", " 1.25"}};
  DialectTable four;
  four.version = 0x8B;
  four.fields = {{"M", 'M', 10}, {"B", 'B', 10}};
  four.records = 1;
  four.cells = {{test::memo_cell(test::memo_blocks(dbase4)[0], 10), ""}};
  DialectTable fox;
  fox.version = 0xF5;
  fox.layout = DbfLayout::kBacklink;
  fox.fields = {{"M", 'M', 10}, {"D", 'D', 8}};
  fox.records = 1;
  fox.cells = {{test::memo_cell(test::memo_blocks(foxpro)[0], 10), "19000101"}};
  DialectTable seven;
  seven.version = 0x04;
  seven.layout = DbfLayout::kDbase7;
  seven.fields = {{"ID", 'I', 4}, {"X", 'O', 8}, {"AT", '@', 8}};
  seven.records = 1;
  // Integers and positive doubles are stored with the sign bit flipped: 80000009h is 9, and
  // C004000000000000h is 2.5, whose plain form begins with 4004h. The timestamp is a plain double
  // of milliseconds, 56771024461000: 657072 days, counting 0001-01-01 as day 1, and 3661 seconds,
  // hence 1800-01-01T01:01:01.
  seven.cells = {{be(0x80000009u, 4), be(0xC004000000000000u, 8), be(0x42C9D1045F8E6400u, 8)}};
  const Case cases[] = {
      {"FoxBASE", foxbase, {}, Json::parse(R"([{"_record": 1, "NAME": "ab", "N": 1.25}])")},
      {"dBASE IV", four, dbase4,
       Json::parse(R"([{"_record": 1, "M": "four\u001fmemo", "B": null}])")},
      {"FoxPro", fox, foxpro, Json::parse(R"([{"_record": 1, "M": "fox", "D": "1900-01-01"}])")},
      {"dBASE 7",
       seven,
       {},
       Json::parse(R"([{"_record": 1, "ID": 9, "X": 2.5, "AT": "1800-01-01T01:01:01"}])")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    test::write_dialect_table(dir.path(), "T.DBF", c.table, c.memo);
    const ReadBack run = records(dir, {"--records", "T.DBF"});
    EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.rows, c.rows) << c.what;
  }
}

// --encoding reads names and text in the code page named, in the records and the
// listing alike; a name iconv does not know is a usage error.
TEST(Records, EncodingOption) {
  TempDir dir;
  DialectTable t;
  t.fields = {{"CAF\xc3\x89", 'C', 6}};
  t.records = 1;
  // These are the five UTF-8 bytes of "été" in a field of six. Read in code page 437, C3h is ├ and
  // A9h is ⌐, so each é turns into two characters.
  t.cells = {{"\xc3\xa9t\xc3\xa9"}};
  test::write_dialect_table(dir.path(), "U.DBF", t);
  // Without it, the table says nothing: code page 437.
  EXPECT_EQ(records(dir, {"--records", "U.DBF"}).rows,
            Json::parse(R"([{"_record": 1, "CAF├ë": "├⌐t├⌐"}])"));
  const ReadBack utf8 = records(dir, {"--records", "--encoding", "UTF-8", "U.DBF"});
  EXPECT_EQ(utf8.rows, Json::parse(R"([{"_record": 1, "CAFÉ": "été"}])"));
  // This run also covers the form with "=", and the listing is expected to give the name as it was
  // typed, in lower case.
  const PlainRun json = listing(dir.path(), {"--json", "--encoding=utf-8", "U.DBF"});
  const Json doc = Json::parse(json.out);
  EXPECT_EQ(doc["tables"][0]["encoding"], "utf-8");
  EXPECT_EQ(doc["tables"][0]["encoding_from"], "option");
  EXPECT_EQ(doc["tables"][0]["fields"][0]["name"], "CAFÉ");
  const PlainRun unknown = listing(dir.path(), {"--csv", "--encoding", "klingon", "U.DBF"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("unknown encoding 'klingon'"), std::string::npos) << unknown.err;
}

TEST(Records, UnreadableTablesAndUsage) {
  TempDir dir;
  // The first byte is taken as the version, so a file of nothing but 0Dh is refused by that byte,
  // which the message quotes.
  test::write_bytes(dir.file("BAD.DBF"), std::vector<uint8_t>(40, 0x0D));
  const PlainRun bad = listing(dir.path(), {"--csv", "BAD.DBF"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "BAD.DBF: Database error no dbf (version byte 0Dh)\n");
  const PlainRun missing = listing(dir.path(), {"--records", "NONE"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "NONE: DOS error 2, NONE.DBF (no such file or directory, nor NONE.DBF)\n");
  // The first entry spells out its type because the element type of the list cannot be deduced
  // from bare braces. None of the tables named exists, so status 2 rather than 1 shows that the
  // arguments are refused before a table is looked for.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--csv"},
                                               {"--csv", "A.DBF", "B.DBF"},
                                               {"--deleted", "A.DBF"},
                                               {"--list", "--deleted"},
                                               {"--csv", "--records", "A.DBF"},
                                               {"--encoding", "cp1252"},
                                               {"--json", "--encoding"}}) {
    const PlainRun usage = listing(dir.path(), args);
    EXPECT_EQ(usage.code, 2) << args.front() << " " << usage.err;
    EXPECT_EQ(usage.out, "");
  }
}

}  // namespace
}  // namespace tabscope::e2e
