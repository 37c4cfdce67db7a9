#include "listing/listed_records.h"

#include "dbf/table_open.h"
#include "records/table_check.h"

namespace tabscope {

void check_listed_records(ListedTable& table) {
  TableSurvey& s = table.survey;
  if (!s.status.is_ok()) return;
  TableCheck check = check_table(table_file_name(table.file), s.header, s.encoding, s.memo_file);
  if (!check.status.is_ok()) {
    s.status = std::move(check.status);
    s.reason = std::move(check.reason);
    return;
  }
  table.records = std::move(check.records);
}

}  // namespace tabscope
