/*
 * Checks how the records of a structure table are read back as field descriptions, and how the
 * numbers in them are parsed. The fixture writes a table as S.DBF in its own temporary directory,
 * optionally cut short, and opens it; structure_records then turns each record into a
 * StructureRecord with a ten-character name, a type letter, a length and decimals. Values that
 * can't be found become blanks or zeros, not errors.
 */
#include "dbf/structure_records.h"

#include <gtest/gtest.h>

#include "dbf/dbf_writer.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::ScopedChdir;
using test::TempDir;

TEST(LeadingNumber, TheWholeNumberANumericFieldBeginsWith) {
  // Leading blanks are skipped, then one plus, then one minus, which is why "+-5" is -5 but "-+5"
  // is 0. A number outside int64_t gives 0 and is not clamped. 18446744073709551619 is 2^64 + 3,
  // so an unchecked 64-bit sum would wrap round to 3.
  const std::pair<std::string_view, int64_t> cases[] = {
      {"  12", 12},
      {"+7 ", 7},
      {" -3", -3},
      {"19.99", 19},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"+", 0},
      {"99999999999999999999", 0},
      {"+-5", -5},
      {"-+5", 0},
      {"--5", 0},
      {"- 5", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 0},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", 0},
      // Past 2^64 by less than a digit, and more digits than fit, most of them zeros.
      {"18446744073709551619", 0},
      {"000000000000000000000042", 42}};
  for (const auto& [text, value] : cases) EXPECT_EQ(leading_number(text), value) << text;
}

class StructureRecordsTest : public ::testing::Test {
 protected:
  Result<TableFile> open(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                         std::size_t cut = 0) {
    std::vector<uint8_t> bytes = encode_dbf(fields, records);
    // The cut is taken from the end, where the end marker is the first byte to go. It must not
    // exceed the encoded size, or the unsigned subtraction wraps.
    bytes.resize(bytes.size() - cut);
    test::write_bytes("S.DBF", bytes);
    return TableFile::open("S.DBF");
  }
  // Has to stay above in, whose initializer calls dir.path(): members are built in the order of
  // their declaration.
  TempDir dir;
  ScopedChdir in{dir.path()};
};

TEST_F(StructureRecordsTest, FieldsFoundOnceInEitherCaseAndWhereverTheyStand) {
  // Another order, lower-case names and a wider length field than the scratch table's.
  const Result<TableFile> table =
      open({{"field_len", 'N', 5},
            {"EXTRA", 'C', 2},
            {"Field_Name", 'C', 10},
            {"FIELD_TYPE", 'C', 1},
            {"FIELD_DEC", 'N', 3}},
           {{"1000", "xx", "WIDE", "C", "0"}, {"  8", "", "DAY", "D", " 12"}});
  ASSERT_TRUE(table.is_ok());
  const std::vector<StructureRecord> records = structure_records(*table);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].recno, 1);
  EXPECT_EQ(records[0].name(), "WIDE      ");
  EXPECT_EQ(records[0].field_type, 'C');
  EXPECT_EQ(records[0].field_len, 1000);
  EXPECT_EQ(records[0].field_dec, 0);
  EXPECT_EQ(records[1].recno, 2);
  EXPECT_EQ(records[1].name(), "DAY       ");
  EXPECT_EQ(records[1].field_type, 'D');
  EXPECT_EQ(records[1].field_len, 8);
  EXPECT_EQ(records[1].field_dec, 12);
}

TEST(StructureRecord, TakesTheStructureTablesWidths) {
  // Eleven letters are cut to ten and "CX" to its first letter; below, a short name is padded to
  // ten and an empty type becomes a blank.
  const StructureRecord cut = structure_record(3, "ELEVENCHARS", "CX", 10, 2);
  EXPECT_EQ(cut.name(), "ELEVENCHAR");
  EXPECT_EQ(cut.field_type, 'C');
  const StructureRecord none = structure_record(4, "AB", "", 1, 0);
  EXPECT_EQ(none.name(), "AB        ");
  EXPECT_EQ(none.field_type, ' ');
  EXPECT_EQ(none.recno, 4);
}

TEST_F(StructureRecordsTest, AMissingFieldOrRecordGivesBlankValues) {
  // No FIELD_DEC, and the file cut inside its second record.
  const Result<TableFile> table =
      open({{"FIELD_NAME", 'C', 10}, {"FIELD_TYPE", 'C', 1}, {"FIELD_LEN", 'N', 3}},
           {{"A", "N", "5"}, {"B", "C", "7"}}, 6);
  ASSERT_TRUE(table.is_ok());
  const std::vector<StructureRecord> records = structure_records(*table);
  // A record takes 1 + 10 + 1 + 3 = 15 bytes. The cut of 6 removes the end marker and 5 bytes of
  // the second record, so not even its name is whole. It still gets an entry, with its number and
  // blank values.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name(), "A         ");
  EXPECT_EQ(records[0].field_len, 5);
  EXPECT_EQ(records[0].field_dec, 0);
  EXPECT_EQ(records[1].recno, 2);
  EXPECT_EQ(records[1].name(), "          ");
  EXPECT_EQ(records[1].field_type, ' ');
  EXPECT_EQ(records[1].field_len, 0);
}

}  // namespace
}  // namespace tabscope
