// Where a header's own figures about the records are impossible, the bytes decide: the
// offsets of Visual FoxPro and the record length, as the records are read and as the
// header's problems say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbf/header_faults.h"
#include "dbf/record_decoder.h"
#include "dbf/table_header.h"
#include "support/dialect_table.h"

namespace tabscope {
namespace {

std::vector<std::string> codes(const TableHeader& h, uint64_t size) {
  std::vector<std::string> out;
  for (const HeaderProblem& p : header_problems(h, size, {}, {}))
    out.emplace_back(header_code_name(p.code));
  return out;
}

// The first record's values, as text.
std::string first_record(const TableHeader& h, const std::vector<uint8_t>& file) {
  RecordDecoder d(h, "cp437", nullptr);
  d.decode(std::span(file).subspan(h.header_length, h.record_stride));
  std::string out;
  for (const FieldValue& v : d.values()) out += "[" + std::string(d.text(v)) + "]";
  return out;
}

TEST(RecordLayout, ImpossibleVisualFoxProOffsetsGiveWayToTheSizes) {
  struct Case {
    std::vector<uint32_t> offsets;
    bool replaced;
  };
  const Case cases[] = {
      {{1, 4}, false},  // as stored
      {{0, 4}, true},   // 0
      {{1, 2}, true},   // overlapping
      {{1, 90}, true},  // past the record
  };
  for (const Case& c : cases) {
    test::DialectTable t;
    t.version = 0x30;
    t.layout = test::DbfLayout::kBacklink;
    t.fields = {{"A", 'C', 3, 0, 0, c.offsets[0]}, {"B", 'C', 2, 0, 0, c.offsets[1]}};
    t.records = 1;
    t.cells = {{"abc", "de"}};
    const std::vector<uint8_t> file = test::encode_table(t);
    const TableHeader h = decode_table_header(file, file.size()).value();
    EXPECT_EQ(h.offsets_replaced, c.replaced) << c.offsets[0] << " " << c.offsets[1];
    const std::vector<std::string> problems = codes(h, file.size());
    EXPECT_EQ(std::count(problems.begin(), problems.end(), "offsets"), c.replaced ? 1 : 0);
    if (c.replaced) {
      EXPECT_EQ(h.fields[0].offset, 1);
      EXPECT_EQ(h.fields[1].offset, 4);
      EXPECT_EQ(first_record(h, file), "[abc][de]");
    }
  }
}

TEST(RecordLayout, ARecordLengthGivesWayWhenTheFileConfirmsTheSizes) {
  struct Case {
    uint16_t record_length;
    std::size_t cut;
    bool end_marker;
    std::size_t stride;
  };
  const Case cases[] = {
      {6, 0, true, 6},                    // sound
      {9, 0, true, 6},                    // the file holds 2 records of 6, and the end mark
      {9, 0, false, 6},                   // ... without it
      {4, 0, true, 6},  {9, 2, true, 9},  // the file's length confirms neither: the header's stands
  };
  for (const Case& c : cases) {
    test::DialectTable t;
    t.fields = {{"A", 'C', 3}, {"N", 'N', 2}};
    t.records = 2;
    t.cells = {{"abc", "12"}, {"xyz", "34"}};
    t.record_length = c.record_length;
    t.end_marker = c.end_marker;
    t.cut = c.cut;
    const std::vector<uint8_t> file = test::encode_table(t);
    const TableHeader h = decode_table_header(file, file.size()).value();
    EXPECT_EQ(h.record_stride, c.stride) << c.record_length;
    EXPECT_EQ(h.record_length, c.record_length);  // as stored, for the listing
    const std::vector<std::string> problems = codes(h, file.size());
    EXPECT_EQ(std::count(problems.begin(), problems.end(), "record_length"),
              c.record_length != 6 ? 1 : 0);
    if (c.stride == 6) {
      EXPECT_EQ(std::count(problems.begin(), problems.end(), "file_short") +
                    std::count(problems.begin(), problems.end(), "file_long"),
                0);
      EXPECT_EQ(first_record(h, file), "[abc][12]");
    }
  }
}

}  // namespace
}  // namespace tabscope
