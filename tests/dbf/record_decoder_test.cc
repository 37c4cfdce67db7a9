#include "dbf/record_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialect_table.h"

namespace tabscope {
namespace {

using test::DialectField;
using test::DialectTable;
using test::MemoKind;
using test::MemoSpec;

// A value as a line shows it: null, "text" (b"..." when binary), a number's digits,
// true or false.
std::string shown(const RecordDecoder& d, const FieldValue& v) {
  switch (v.kind) {
    case ValueKind::kNull:
      return v.overflow ? "null*" : "null";
    case ValueKind::kText:
      return (v.binary ? "b\"" : "\"") + std::string(d.text(v)) + "\"";
    case ValueKind::kNumber:
      return std::string(d.text(v));
    case ValueKind::kBool:
      return v.truth ? "true" : "false";
  }
  return "?";
}

// Every record of `table` (and its memo file) decoded, one line each: '*' first for a
// deleted record, the values joined by '|', then " !code@column" for each problem.
std::vector<std::string> decoded(const DialectTable& table, const MemoSpec& memo = {},
                                 std::string_view encoding = "cp437") {
  const std::vector<uint8_t> file = test::encode_table(table);
  const Result<TableHeader> header = decode_table_header(file, file.size());
  EXPECT_TRUE(header.is_ok()) << header.status().reason();
  const std::vector<uint8_t> memo_bytes = test::encode_memo(memo);
  const SpanBytes memo_source(memo_bytes);
  MemoReader reader(memo_source, header->dialect, "T.DBT");
  RecordDecoder d(*header, encoding, memo.kind == MemoKind::kNone ? nullptr : &reader);
  std::vector<std::string> lines;
  const std::size_t stride = header->record_length;
  for (std::size_t at = header->header_length;
       at + stride <= file.size() && lines.size() < header->record_count; at += stride) {
    d.decode(std::span(file).subspan(at, stride));
    std::string line = d.deleted() ? "*" : "";
    for (std::size_t c = 0; c < d.values().size(); ++c) {
      line += (c ? "|" : "") + shown(d, d.values()[c]);
    }
    for (const RecordProblem& p : d.problems()) {
      line += " !" + std::string(p.code) + "@" + std::to_string(p.column);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(RecordDecoder, DbaseTypesNullsAndProblems) {
  DialectTable t;
  t.fields = {{"NAME", 'C', 6}, {"QTY", 'N', 6, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
  t.records = 9;
  t.cells = {
      {"ab  ", "  1.50", "20240229", "T"},
      {"", "", "", "?"},
      {std::string("x\0\0", 3), std::string("\0\0 .5", 5), "00000000", "n"},
      {"a,\"b", "******", std::string(8, '\0'), std::string(1, '\0')},
      {"", "   abc", "20241340", "X"},
      {"", "  -.5 ", "20230229", "y"},
      {"", "+007.", "  ", "f"},
      {"", "1.2e+3", "", ""},
      {"", " .", "", ""},
  };
  t.flags = {' ', '*', 0x00, 0x1A};
  const std::vector<std::string> expected = {
      R"("ab"|1.50|"2024-02-29"|true)",
      R"(*""|null|null|null)",
      R"("x"|0.5|null|false !deletion_flag@-1)",
      R"("a,"b"|null*|null|null !deletion_flag@-1)",
      R"(""|"abc"|"20241340"|"X" !number@1 !date@2 !logical@3)",
      R"(""|-0.5|"20230229"|true !date@2)",
      R"(""|7|null|false)",
      R"(""|1.2e+3|null|null)",
      R"(""|null|null|null)",
  };
  EXPECT_EQ(decoded(t), expected);
}

TEST(RecordDecoder, TextInTheTableEncodingAndRepeatedNames) {
  DialectTable t;
  t.fields = {{"N\xc4ME", 'C', 4}, {"N\xc4ME", 'C', 4}, {"N\xc4ME_2", 'C', 4}};
  t.records = 1;
  t.cells = {{"\xe9t\xe9", "\x81", "ok"}};
  EXPECT_EQ(decoded(t, {}, "cp1252"), std::vector<std::string>{R"("été"|"�"|"ok")"});
  EXPECT_EQ(decoded(t, {}, "cp437")[0], R"("ΘtΘ"|"ü"|"ok")");
  const std::vector<uint8_t> file = test::encode_table(t);
  RecordDecoder d(*decode_table_header(file, file.size()), "cp1252", nullptr);
  ASSERT_EQ(d.columns().size(), 3u);
  EXPECT_EQ(d.columns()[0].name, "NÄME");
  EXPECT_EQ(d.columns()[1].name, "NÄME_3");  // "NÄME_2" is the third field's own
  EXPECT_EQ(d.columns()[2].name, "NÄME_2");

  // The JSON form's own keys are no field's.
  DialectTable own;
  own.fields = {{"_record", 'C', 1}, {"_deleted", 'C', 1}};
  const std::vector<uint8_t> own_file = test::encode_table(own);
  RecordDecoder o(*decode_table_header(own_file, own_file.size()), "cp437", nullptr);
  EXPECT_EQ(o.columns()[0].name, "_record_2");
  EXPECT_EQ(o.columns()[1].name, "_deleted_2");
}

TEST(RecordDecoder, MemoFilesOfEachKind) {
  for (MemoKind kind : {MemoKind::kDbase3, MemoKind::kDbase4, MemoKind::kFoxPro}) {
    MemoSpec memo{kind, 64, {"line 1\r\nline 2  ", "\x01\x02"}};
    memo.types = {1, 0};
    const std::vector<uint32_t> blocks = test::memo_blocks(memo);
    DialectTable t;
    t.version = kind == MemoKind::kDbase3 ? 0x83 : kind == MemoKind::kDbase4 ? 0x8B : 0xF5;
    t.fields = {{"NOTE", 'M', 10}, {"PIC", 'G', 10}};
    t.records = 4;
    t.cells = {{test::memo_cell(blocks[0], 10), "          "},
               {"         0", test::memo_cell(blocks[1], 10)},
               {"      9999", "       12a"},
               {"", ""}};
    const std::vector<std::string> lines = decoded(t, memo);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\"line 1\r\nline 2  \"|null") << static_cast<int>(kind);
    EXPECT_EQ(lines[1], "null|b\"AQI=\"");
    EXPECT_EQ(lines[2], "\"9999\"|\"12a\" !memo_pointer@0 !memo_pointer@1");
    EXPECT_EQ(lines[3], "null|null");
  }
}

TEST(RecordDecoder, BrokenMemoBlocks) {
  struct Case {
    MemoKind kind;
    std::size_t cut;
  };
  // A dBASE III memo whose 1Ah is cut off; a dBASE IV or FoxPro one whose length runs
  // past the end.
  for (const Case& c :
       {Case{MemoKind::kDbase3, 420}, Case{MemoKind::kDbase4, 60}, Case{MemoKind::kFoxPro, 60}}) {
    MemoSpec memo{c.kind, 64, {std::string(100, 'x')}};
    memo.cut = c.cut;
    DialectTable t;
    t.version = c.kind == MemoKind::kDbase3 ? 0x83 : c.kind == MemoKind::kDbase4 ? 0x8B : 0xF5;
    t.fields = {{"NOTE", 'M', 10}};
    t.records = 1;
    t.cells = {{test::memo_cell(test::memo_blocks(memo)[0], 10)}};
    const std::string digits = std::to_string(test::memo_blocks(memo)[0]);
    EXPECT_EQ(decoded(t, memo), std::vector<std::string>{"\"" + digits + "\" !memo_block@0"})
        << static_cast<int>(c.kind);
  }
}

// Visual FoxPro's binary types, _NullFlags and the varying fields.
TEST(RecordDecoder, VisualFoxProTypes) {
  DialectTable t;
  t.version = 0x30;
  t.layout = test::DbfLayout::kBacklink;
  t.fields = {{"WHEN", 'T', 8},
              {"PRICE", 'Y', 8},
              {"COUNT", 'I', 4},
              {"RATIO", 'B', 8, 0, kVfpFlagNullable},
              {"NAME", 'V', 6},
              {"_NullFlags", '0', 1, 0, kVfpFlagSystem},
              {"BLOB", 'V', 2, 0, kVfpFlagBinary}};
  t.records = 3;
  auto le = [](uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  const std::string half = le(0x3FE0000000000000u, 8);  // 0.5
  t.cells = {
      {le(2440588, 4) + le(3723004, 4), le(static_cast<uint64_t>(-123400), 8),
       le(static_cast<uint32_t>(-7), 4), half, std::string("ab\0\0\0\x02", 6), "\x02", "\x01\x02"},
      {le(0, 8), le(0, 8), le(0, 4), half, "abcdef", "\x01", "\x01\x02"},
      {le(2440588, 4) + le(86400000, 4), le(50000, 8), le(1, 4), half, "abcdef", "\x00",
       "\x01\x02"},
  };
  const std::vector<std::string> expected = {
      R"("1970-01-01T01:02:03.004"|-12.3400|-7|0.5|"ab"|b"AQI=")",
      R"(null|0.0000|0|null|"abcdef"|b"AQI=")",
      R"(b"jD0lAABcJgU="|5.0000|1|0.5|"abcdef"|b"AQI=" !datetime@0)",
  };
  EXPECT_EQ(decoded(t), expected);
}

// Nine nullable fields and a _NullFlags of one byte: the ninth's bit would lie in the
// byte after the flags (here a field's 'A', whose low bit is set), which is not read.
TEST(RecordDecoder, ANullBitPastTheFlagFieldIsNamedAndNotRead) {
  DialectTable t;
  t.version = 0x30;
  t.layout = test::DbfLayout::kBacklink;
  std::vector<std::string> row;
  for (char name = 'A'; name < 'J'; ++name) {
    t.fields.push_back({std::string(1, name), 'C', 1, 0, kVfpFlagNullable});
    row.push_back(std::string(1, static_cast<char>(name - 'A' + 'a')));
  }
  t.fields.push_back({"_NullFlags", '0', 1, 0, kVfpFlagSystem});
  t.fields.push_back({"TAIL", 'C', 1});
  row.insert(row.end(), {std::string(1, '\x01'), "A"});
  t.records = 1;
  t.cells = {row};
  EXPECT_EQ(decoded(t),
            std::vector<std::string>{R"(null|"b"|"c"|"d"|"e"|"f"|"g"|"h"|"i"|"A" !null_flags@8)"});
  // No _NullFlags at all: even the first bit lies outside, a length's or a null's.
  const struct {
    std::vector<DialectField> fields;
    std::vector<std::string> cells;
    std::string line;
  } bare_cases[] = {
      {{{"A", 'C', 1, 0, kVfpFlagNullable}}, {"a"}, R"("a" !null_flags@0)"},
      {{{"V", 'V', 2}, {"A", 'C', 1, 0, kVfpFlagNullable}},
       {"ab", "a"},
       R"("ab"|"a" !null_flags@0 !null_flags@1)"},
  };
  for (const auto& c : bare_cases) {
    DialectTable bare;
    bare.version = 0x30;
    bare.layout = test::DbfLayout::kBacklink;
    bare.fields = c.fields;
    bare.records = 1;
    bare.cells = {c.cells};
    EXPECT_EQ(decoded(bare), std::vector<std::string>{c.line});
  }
}

TEST(RecordDecoder, Dbase7Types) {
  DialectTable t;
  t.version = 0x04;
  t.layout = test::DbfLayout::kDbase7;
  t.fields = {{"ID", 'I', 4}, {"AUTO", '+', 4}, {"X", 'O', 8}, {"AT", '@', 8}, {"ODD", 'Z', 2}};
  t.records = 2;
  auto be = [](uint64_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  t.cells = {
      {be(0x80000005u, 4), be(0x7FFFFFFFu, 4), be(0xBFF8000000000000u, 8),
       be(0x42CC418BA99A0000u, 8), "\x01\x02"},
      {std::string(4, '\0'), be(0x80000000u, 4), be(~0xBFF8000000000000u, 8),
       be(0x42C9D1045F8E6400u, 8), "  "},
  };
  const std::vector<std::string> expected = {
      R"(5|-1|1.5|"1970-01-01T00:00:00"|b"AQI=")",
      R"(null|0|-1.5|"1800-01-01T01:01:01"|b"ICA=")",
  };
  EXPECT_EQ(decoded(t), expected);
}

TEST(RecordDecoder, ShortRecordsAndOddHeadersAreReadWithoutAFault) {
  DialectTable t;
  t.fields = {{"A", 'C', 3}, {"N", 'N', 4}};
  t.records = 1;
  t.cells = {{"abc", "  12"}};
  const std::vector<uint8_t> file = test::encode_table(t);
  const Result<TableHeader> h = decode_table_header(file, file.size());
  RecordDecoder d(*h, "cp437", nullptr);
  d.decode(std::span(file).subspan(h->header_length, 3));  // cut inside the fields
  ASSERT_EQ(d.values().size(), 2u);
  EXPECT_EQ(d.text(d.values()[0]), "ab");
  EXPECT_EQ(d.values()[1].kind, ValueKind::kNull);
  d.decode({});
  EXPECT_FALSE(d.deleted());
  EXPECT_TRUE(d.problems().empty());
}

}  // namespace
}  // namespace tabscope

namespace tabscope {
namespace {

// Kept as stored, text (a C value, memo text) comes out in its own bytes, whatever the
// code page; numbers and dates are decoded as ever; a column skipped comes out null.
TEST(RecordDecoder, TextKeptAsStoredIsTheStoredBytesAndSkippedColumnsNull) {
  test::DialectTable t;
  t.version = 0x83;
  t.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 10}, {"WHEN", 'D', 8}};
  t.records = 1;
  const test::MemoSpec memo{.kind = test::MemoKind::kDbase3, .memos = {"Z\xC3\xBCrich \x81"}};
  t.cells = {{"caf\xC3\xA9", test::memo_cell(test::memo_blocks(memo)[0], 10), "20240131"}};
  const std::vector<uint8_t> file = test::encode_table(t);
  const Result<TableHeader> header = decode_table_header(file, file.size());
  const std::vector<uint8_t> memo_bytes = test::encode_memo(memo);
  const SpanBytes source(memo_bytes);
  MemoReader reader(source, header->dialect, "T.DBT");
  RecordDecoder d(*header, "cp437", &reader);
  d.keep_text_as_stored();
  d.decode(std::span(file).subspan(header->header_length, header->record_length));
  ASSERT_EQ(d.values().size(), 3u);
  EXPECT_EQ(d.text(d.values()[0]), "caf\xC3\xA9");
  EXPECT_EQ(d.text(d.values()[1]), "Z\xC3\xBCrich \x81");
  EXPECT_EQ(d.text(d.values()[2]), "2024-01-31");
  EXPECT_TRUE(d.problems().empty());
  // A column skipped is null, whatever it holds; the others are decoded as before.
  d.skip_column(0);
  d.skip_column(7);  // no such column: nothing
  d.decode(std::span(file).subspan(header->header_length, header->record_length));
  EXPECT_EQ(d.values()[0].kind, ValueKind::kNull);
  EXPECT_EQ(d.text(d.values()[2]), "2024-01-31");
}

// A field that a header places past the record has no bytes in it: its value is null,
// and decoding costs no more than the record; one that runs past its end is padded.
TEST(RecordDecoder, AFieldPastTheRecordIsNull) {
  test::DialectTable t;
  t.fields = {test::field("NAME", 'C', 4), test::field("HALF", 'C', 4), test::field("FAR", 'C', 4)};
  t.records = 2;
  t.cells = {{"abcd", "efgh", "wxyz"}, {"ijkl", "mnop", "qrst"}};
  t.record_length = 7;  // the file's length confirms neither 7 nor the fields' 13
  t.cut = 3;
  const std::vector<uint8_t> file = test::encode_table(t);
  const Result<TableHeader> header = decode_table_header(file, file.size());
  ASSERT_TRUE(header.is_ok());
  ASSERT_EQ(std::max<std::size_t>(header->record_stride, header->record_length), 7u);
  RecordDecoder d(*header, "cp437", nullptr);
  d.decode(std::span(file).subspan(header->header_length, 7));
  ASSERT_EQ(d.values().size(), 3u);
  EXPECT_EQ(d.text(d.values()[0]), "abcd");
  EXPECT_EQ(d.text(d.values()[1]), "ef");
  EXPECT_EQ(d.values()[2].kind, ValueKind::kNull);
}

}  // namespace
}  // namespace tabscope

namespace tabscope {
namespace {

// Bytes in memory that count the reads made of them.
class CountedBytes final : public ByteSource {
 public:
  explicit CountedBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  ssize_t read(uint64_t at, std::span<uint8_t> buffer) const override {
    ++reads;
    return bytes_.read(at, buffer);
  }
  mutable int reads = 0;

 private:
  SpanBytes bytes_;
};

// Memos near one another, the last of them running to the file's end, are read through
// one window of the file, not a read each.
TEST(MemoReader, MemosNearOneAnotherShareOneRead) {
  const test::MemoSpec spec{.kind = test::MemoKind::kDbase3, .memos = {"first", "second"}};
  const std::vector<uint8_t> file = test::encode_memo(spec);
  const CountedBytes source(file);
  MemoReader reader(source, Dialect::kDbase3, "T.DBT");
  const int after_header = source.reads;
  const std::vector<uint32_t> blocks = test::memo_blocks(spec);
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t m = 0; m < blocks.size(); ++m) {
      const MemoRead& read = reader.read(blocks[m]);
      ASSERT_TRUE(read.code.empty()) << read.problem;
      EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), spec.memos[m]);
    }
  }
  EXPECT_EQ(source.reads - after_header, 1);
}

// A memo whose length runs a few bytes past the file's end is named for that, whichever
// kind of block header holds the length; one that ends at the file's last byte is read.
TEST(MemoReader, AMemoRunningPastTheEndSaysByHowMuch) {
  const struct {
    test::MemoKind kind;
    Dialect dialect;
    std::size_t short_by;
    std::string_view problem;
  } cases[] = {
      {test::MemoKind::kFoxPro, Dialect::kFoxPro, 10,
       "the memo at block 8 of T.FPT is 100 bytes long, past the end of the file (610 bytes)"},
      {test::MemoKind::kDbase4, Dialect::kDbase4, 10,
       "the memo at block 8 of T.FPT is 108 bytes long, past the end of the file (610 bytes)"},
      {test::MemoKind::kFoxPro, Dialect::kFoxPro, 0, ""},
      {test::MemoKind::kDbase4, Dialect::kDbase4, 0, ""},
  };
  for (const auto& c : cases) {
    const test::MemoSpec spec{.kind = c.kind, .block_size = 64, .memos = {std::string(100, 'x')}};
    std::vector<uint8_t> file = test::encode_memo(spec);
    const uint32_t block = test::memo_blocks(spec)[0];
    file.resize(block * 64 + 8 + 100 - c.short_by);
    const SpanBytes source(file);
    MemoReader reader(source, c.dialect, "T.FPT");
    const MemoRead& read = reader.read(block);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.bytes.size(), c.problem.empty() ? 100u : 0u);
  }
}

// A window read where the file ends holds only what the file does: a dBASE III memo cut
// off there has no 1Ah, though an earlier window held one at that place (the first
// memo's, at byte 200 or 600 of it), whether the cut memo begins the window or lies in it.
TEST(MemoReader, AWindowAtTheEndHoldsNoBytesOfAnEarlierOne) {
  const std::vector<std::string> cases[] = {
      {std::string(200, 'a'), std::string(70000, 'b'), "ccc"},
      {std::string(600, 'a'), std::string(70000, 'b'), "dd", "ccc"},
  };
  for (const std::vector<std::string>& memos : cases) {
    const test::MemoSpec spec{.kind = test::MemoKind::kDbase3, .memos = memos};
    std::vector<uint8_t> file = test::encode_memo(spec);
    const std::vector<uint32_t> blocks = test::memo_blocks(spec);
    file.resize(blocks.back() * 512 + 3);
    const SpanBytes source(file);
    MemoReader reader(source, Dialect::kDbase3, "T.DBT");
    // The first memo, then (past the long one, which would move the window) the rest.
    for (std::size_t m = 0; m + 1 < blocks.size(); m += m == 0 ? 2 : 1) {
      EXPECT_EQ(reader.read(blocks[m]).bytes.size(), memos[m].size());
    }
    const MemoRead& cut = reader.read(blocks.back());
    EXPECT_EQ(cut.code, kProblemMemoBlock) << memos.size();
    EXPECT_TRUE(cut.bytes.empty()) << memos.size();
  }
}

}  // namespace
}  // namespace tabscope
