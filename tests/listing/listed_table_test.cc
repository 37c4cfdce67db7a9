/*
 * Checks the words for a status: a database error, a DOS error with its number, and no words for
 * success.
 */
#include "listing/listed_table.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

TEST(ListedTable, ErrorWordsAreTheReportsWithoutItsIndent) {
  EXPECT_EQ(error_words(Status::database("no dbf")), "Database error no dbf");
  EXPECT_EQ(error_words(Status::dos(2, "ROADS.DBT")), "DOS error 2, ROADS.DBT");
  EXPECT_EQ(error_words(Status::ok()), "");
}

}  // namespace
}  // namespace tabscope
