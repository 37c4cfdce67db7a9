// One table of the listing for scripts, as every form shows it: the name it was listed
// by and what surveying it found.
#pragma once

#include <optional>
#include <string>

#include "base/status.h"
#include "listing/table_survey.h"
#include "records/record_tally.h"

namespace tabscope {

// One table of the listing: its name as given or found, what surveying it found, and
// for the deep check what its records hold.
struct ListedTable {
  std::string file;
  TableSurvey survey;
  std::optional<RecordCheck> records = std::nullopt;
};

// The two figures of the summary line for a table of any dialect: the deletion flag and
// every field kept in the record, and the fields kept in the memo file (see
// is_memo_type); for a dBASE III table those of record_bytes().
RecordBytes table_bytes(const TableHeader& header);

// The error words of a table that could not be read, as the error report shows them
// after its line number ("DOS error 2, ROADS.DBT", "Database error no dbf"); "" for ok.
std::string error_words(const Status& status);

}  // namespace tabscope
