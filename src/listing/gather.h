// What the listing for scripts lists, from the paths on its command line. A folder
// stands for its tables by the picker's rules (regular files matching "*.dbf" in any
// case, no name that begins with a dot), sorted by their bytes, with no limit on their
// number; any other path is a table, found as the screens find a table named (".DBF"
// added to a name without extension, the name in any case; see resolve_path), or an
// entry that says why it names none. No path at all stands for the current folder. Each
// table is listed once, where it first comes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/folder_index.h"
#include "base/status.h"

namespace tabscope {

struct ListingItem {
  // The path the table is shown by and opened by: for a folder's table, the folder as
  // given, a '/' and its name (the name alone for the current folder when no path was
  // given); for a table named, the path as typed when a file is there, else the path
  // with the name as found in any case; for a failure, the path as typed.
  std::string file;
  // For a path that names no table (see resolve_path) or a folder that cannot be read:
  // the DOS error naming it, with why, which stands in the listing where its tables
  // would. Held apart, so that the items of a large folder stay small.
  std::shared_ptr<const Status> failure = nullptr;
  // For a folder's table, the index of that folder (owned by the listing's
  // FolderIndexes), so that no table asks for it again by name.
  const FolderIndex* folder = nullptr;
};

// The items of `paths`, in their order (see above). Reads folders and stats paths only;
// each folder read is indexed into `folders`, keyed as survey_table looks it up, so that
// the files beside its tables are found without reading it again.
std::vector<ListingItem> gather_tables(const std::vector<std::string>& paths,
                                       FolderIndexes& folders);

}  // namespace tabscope
