/*
 * Pins the layout and page count chosen for a field count, using values on both sides of each
 * limit.
 */
#include "report/layout.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

TEST(Layout, ColumnsAndPagesByFieldCount) {
  struct Case {
    int64_t fields;
    Layout layout;
    int pages;
  };
  // A three-column page holds 54 fields, so 54 gives one page and 55 gives two. Zero pages comes
  // back for the narrower layouts and again above 162.
  const Case cases[] = {
      {0, Layout::kOneColumn, 0},      {18, Layout::kOneColumn, 0},
      {19, Layout::kTwoColumns, 0},    {36, Layout::kTwoColumns, 0},
      {37, Layout::kThreeColumns, 1},  {54, Layout::kThreeColumns, 1},
      {55, Layout::kThreeColumns, 2},  {108, Layout::kThreeColumns, 2},
      {109, Layout::kThreeColumns, 3}, {162, Layout::kThreeColumns, 3},
      {163, Layout::kThreeColumns, 0}, {100000, Layout::kThreeColumns, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout_for(c.fields), c.layout) << c.fields;
    EXPECT_EQ(three_column_pages(c.fields), c.pages) << c.fields;
  }
}

}  // namespace
}  // namespace tabscope
