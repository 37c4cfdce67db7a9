/*
 * Reads a table's records after its header survey, and turns a failed read into the survey's own
 * failure, leaving `records` unset.
 */
#include "listing/listed_records.h"

#include "records/table_check.h"

namespace tabscope {

void check_listed_records(ListedTable& table) {
  TableSurvey& s = table.survey;
  if (!s.status.is_ok()) return;
  Result<RecordCheck> check = check_table(table.file, s.header, s.encoding, s.memo_file);
  if (!check.is_ok()) {
    s.status = check.status();
    return;
  }
  table.records = std::move(*check);
}

}  // namespace tabscope
