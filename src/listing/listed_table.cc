/*
 * Turns one listing item into a surveyed table, or passes on the failure it carries without
 * surveying anything.
 */
#include "listing/listed_table.h"

namespace tabscope {

ListedTable survey_item(const ListingItem& item, FolderIndexes& folders,
                        const std::optional<std::string>& encoding) {
  ListedTable t{item.file, {}};
  if (item.failure) {
    t.survey.status = *item.failure;
  } else {
    t.survey = survey_table(item.file, folders, item.folder, encoding);
  }
  return t;
}

}  // namespace tabscope
