// The checker over records built byte by byte: what it hands the tally of each C value,
// and that judging numbers and dates alone finds what decoding them finds.
#include "records/record_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/table_header.h"
#include "records/record_tally.h"
#include "support/dialect_table.h"

namespace tabscope {
namespace {

RecordCheck check(const test::DialectTable& t, TallyEncoding encoding) {
  const std::vector<uint8_t> file = test::encode_table(t);
  const Result<TableHeader> header = decode_table_header(file, file.size());
  EXPECT_TRUE(header.is_ok());
  RecordDecoder decoder(*header, "cp437", nullptr);
  decoder.keep_text_as_stored();
  RecordChecker checker(*header, decoder, encoding);
  const std::size_t stride = header->record_stride;
  checker.check(std::span(file).subspan(header->header_length, t.records * stride), stride);
  return checker.finish();
}

// A non-ASCII byte in any C column, joined to its neighbours or apart from them, in any
// place of it, is judged; the same record's N and D columns stay as they are.
TEST(RecordChecker, EveryCColumnsTextIsJudgedWhereverItsHighByteLies) {
  struct Case {
    std::vector<std::string> cells;
    bool utf8;  // the default code page's encoding problem: the text holds UTF-8
  };
  const std::vector<Case> cases = {
      {{"plain", "ascii", "1", "x", "20240131"}, false},
      {{"caf\xC3\xA9", "ascii", "1", "x", "20240131"}, true},
      {{"plain", "asci\xC3\xA9", "1", "x", "20240131"}, true},
      {{"plain", "ascii", "1", "\xC3\xA9", "20240131"}, true},
      {{"plain", "ascii", "1", "x\x81", "20240131"}, false},
  };
  for (const Case& k : cases) {
    test::DialectTable t;
    t.fields = {test::field("A", 'C', 6), test::field("B", 'C', 6), test::field("N", 'N', 3),
                test::field("C", 'C', 2), test::field("D", 'D', 8)};
    t.records = 1;
    t.cells = {k.cells};
    const RecordCheck c = check(t, {.default_cp437 = true});
    ASSERT_EQ(c.problems.size(), k.utf8 ? 1u : 0u) << k.cells[0] << k.cells[1] << k.cells[3];
    if (k.utf8) {
      EXPECT_EQ(c.problems[0].code, RecordCode::kEncoding);
    }
  }
}

// Ten values of a column, none a number or a date, are a column_shift; one valid value
// among them is not, null values are neither.
TEST(RecordChecker, JudgedNumbersAndDatesCountAsDecodedOnes) {
  struct Case {
    std::string number;
    std::string date;
    std::string last_number;
    std::string last_date;
    std::size_t problems;
  };
  const std::vector<Case> cases = {
      {"12", "20240131", "7", "19991231", 0},
      {"  ", "00000000", "***", "        ", 0},
      {"ab", "2024013x", "ab", "20240230", 2},
      {"ab", "2024013x", "-.5", "20000229", 2},
  };
  for (const Case& k : cases) {
    test::DialectTable t;
    t.fields = {test::field("N", 'N', 3), test::field("D", 'D', 8)};
    t.records = 10;
    t.cells.assign(9, {k.number, k.date});
    t.cells.push_back({k.last_number, k.last_date});
    const RecordCheck c = check(t, {});
    ASSERT_EQ(c.problems.size(), k.problems) << k.number << " " << k.last_number;
    const bool shifted = k.problems > 0 && k.last_number == "ab";
    for (const TalliedProblem& p : c.problems) {
      EXPECT_EQ(p.code == RecordCode::kColumnShift, shifted) << k.last_number;
    }
    EXPECT_EQ(c.overflow_values, k.last_number == "***" ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tabscope
