/*
 * Turns one path into a RecordTable by gathering, surveying and then exporting, and returns 1
 * early, with a line on `err`, for a folder or a failed survey.
 */
#include "program/records_command.h"

#include <sys/stat.h>

#include "base/printable.h"
#include "base/text.h"
#include "listing/gather.h"
#include "listing/listed_table.h"
#include "listing/listing_text.h"
#include "records/record_export.h"

namespace tabscope {

int run_records(RecordForm form, const std::string& path, bool deleted,
                const std::optional<std::string>& encoding, std::FILE* out, std::FILE* err) {
  // A failed stat is not reported here: the path goes on to the survey, whose status decides.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fprintf(err, "tabscope: %s: a folder; --csv and --records take one table\n",
                 printable(path).c_str());
    return 1;
  }
  // `table` below keeps pointers to the surveyed header and to a folder obtained from here, so
  // `folders` and `listed` must outlive write_records.
  FolderIndexes folders;
  const std::vector<ListingItem> items = gather_tables({path}, folders);
  const ListingItem& item = items.front();
  const ListedTable listed = survey_item(item, folders, encoding);
  if (!listed.survey.status.is_ok()) {
    std::fputs(text_error_line(listed).c_str(), err);
    return 1;
  }
  const std::string& file = item.file;
  RecordTable table;
  table.name = printable(item.file);
  table.path = file;
  table.header = &listed.survey.header;
  table.encoding = listed.survey.encoding.name.empty() ? "cp437" : listed.survey.encoding.name;
  table.folder = &folders.folder(std::string(split_folder(file).folder));
  return write_records(table, {form, deleted}, out, err);
}

}  // namespace tabscope
