/*
 * Turns a field count into a layout and a page count.
 */
#include "report/layout.h"

namespace tabscope {

Layout layout_for(int64_t fields) {
  if (fields < kColumnRows + 1) return Layout::kOneColumn;
  if (fields < 2 * kColumnRows + 1) return Layout::kTwoColumns;
  return Layout::kThreeColumns;
}

int three_column_pages(int64_t fields) {
  if (layout_for(fields) != Layout::kThreeColumns || fields > kMaxListedFields) return 0;
  // Rounds up: 55 fields give (55 + 53) / 54 = 2 pages.
  return static_cast<int>((fields + kPageFields - 1) / kPageFields);
}

}  // namespace tabscope
