/*
 * Totals field sizes apart for memo and other fields, and strips leading spaces from error text.
 */
#include "listing/listed_table.h"

namespace tabscope {

RecordBytes table_bytes(const TableHeader& header) {
  RecordBytes bytes;
  for (const TableField& f : header.fields) {
    (is_memo_type(header.dialect, f.type) ? bytes.memo : bytes.used) += f.size;
  }
  return bytes;
}

std::string error_words(const Status& status) {
  const std::string text = status.text();
  const std::size_t start = text.find_first_not_of(' ');
  // Empty or all-space text gives npos, on which substr would throw.
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace tabscope
