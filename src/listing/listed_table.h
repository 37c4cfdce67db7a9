// One table of the listing for scripts, as every form shows it: the name it was listed
// by and what surveying it found.
#pragma once

#include <optional>
#include <string>

#include "dbf/table_survey.h"
#include "listing/gather.h"
#include "records/record_tally.h"

namespace tabscope {

// One table of the listing: its name as given or found, what surveying it found, and
// for the deep check what its records hold.
struct ListedTable {
  std::string file;
  TableSurvey survey;
  std::optional<RecordCheck> records = std::nullopt;
};

// The table of `item` as surveyed (see survey_table, its folder's files looked up in
// `folders`, in `encoding` when given); an item that names no table stands as the
// failure it carries.
ListedTable survey_item(const ListingItem& item, FolderIndexes& folders,
                        const std::optional<std::string>& encoding);

}  // namespace tabscope
