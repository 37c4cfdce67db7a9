/*
 * Checks the byte counts worked out from a field list and the wording of an error status against
 * literal results, with no file or screen involved.
 */
#include "program/listed_table.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

// A C field's decimals act as the high byte of its width: WIDE is 44 + 1 * 256 = 300, and D 8 plus
// the deletion flag make 309.
TEST(ListedTable, RecordBytesAreTheSummaryFigures) {
  const struct {
    std::vector<DbfField> fields;
    int64_t used, memo;
  } cases[] = {
      {{}, 1, 0},
      {{{"A", 'C', 10, 0}, {"B", 'N', 8, 2}, {"C", 'L', 1, 0}}, 20, 0},
      {{{"M1", 'M', 10, 0}, {"M2", 'M', 10, 0}, {"C", 'C', 25, 0}}, 26, 20},
      {{{"WIDE", 'C', 44, 1}, {"D", 'D', 8, 0}}, 309, 0},
      {{{"N", 'N', 20, 255}}, 21, 0},
  };
  for (const auto& c : cases) {
    const RecordBytes b = record_bytes(c.fields);
    EXPECT_EQ(b.used, c.used);
    EXPECT_EQ(b.memo, c.memo);
  }
}

TEST(ListedTable, ErrorWordsAreTheReportsWithoutItsIndent) {
  EXPECT_EQ(error_words(Status::database("no dbf")), "Database error no dbf");
  EXPECT_EQ(error_words(Status::dos(2, "ROADS.DBT")), "DOS error 2, ROADS.DBT");
  EXPECT_EQ(error_words(Status::ok()), "");
}

}  // namespace
}  // namespace tabscope
