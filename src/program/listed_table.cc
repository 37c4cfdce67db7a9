/*
 * Sums field widths into record and memo totals, and trims the leading spaces of a status's text.
 */
#include "program/listed_table.h"

namespace tabscope {

RecordBytes record_bytes(const std::vector<DbfField>& fields) {
  RecordBytes bytes;
  for (const DbfField& f : fields) {
    (f.type == 'M' ? bytes.memo : bytes.used) += field_width(f);
  }
  return bytes;
}

std::string error_words(const Status& status) {
  const std::string text = status.text();
  // Empty or all-space text gives npos, which substr would reject by throwing.
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace tabscope
