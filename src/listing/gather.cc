#include "listing/gather.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "base/dir_search.h"
#include "dbf/table_lookup.h"

namespace tabscope {
namespace {

ListingItem failed_item(const std::string& file, Status failure) {
  return {file, std::make_shared<const Status>(std::move(failure))};
}

// The current folder, as a failure names it when no path was given.
constexpr char kHere[] = ".";

// The tables of `folder` ("" for the current one, whose names then stand alone), sorted;
// or one failure when the folder cannot be read. The folder's index goes to `folders`.
std::vector<ListingItem> folder_tables(const std::string& folder, FolderIndexes& folders) {
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  FolderScan scan = DirSearch::scan(prefix + std::string(kMask));
  if (const int error = scan.error; error != 0) {
    const std::string shown = folder.empty() ? kHere : folder;
    return {failed_item(shown, Status::dos_from_errno(error, shown).because(folder_words(error)))};
  }
  // Keyed as the tables' paths give their folder.
  const FolderIndex& index = folders.add(prefix, std::move(scan.index));
  // The names share the prefix, so they alone are sorted, each with its first eight
  // bytes as a number that orders as they do: most comparisons end there, without
  // reaching for the names' bytes.
  struct Sorted {
    uint64_t head;
    std::string_view name;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(scan.names.size());
  for (const std::string& name : scan.names) {
    uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i) {
      head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    }
    sorted.push_back({head, name});
  }
  std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
    return a.head != b.head ? a.head < b.head : a.name < b.name;
  });
  std::vector<ListingItem> items;
  items.reserve(sorted.size());
  for (const Sorted& s : sorted) items.push_back({prefix + std::string(s.name), nullptr, &index});
  return items;
}

// `path` as one table is known by, whatever its spelling: without "." components and
// repeated slashes. ".." stays, since it need not undo the folder before it (a link).
std::string table_key(std::string_view path) {
  std::string key = path.starts_with('/') ? "/" : "";
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      if (!key.empty() && key.back() != '/') key += '/';
      key += part;
    }
    at = end + 1;
  }
  return key;
}

// The tables `path` names: itself, or the tables of the folder it is; or why it names
// none. A table in another case is looked for in its folder's index, read once per
// listing however many names are looked for there.
std::vector<ListingItem> tables_named(const std::string& path, FolderIndexes& folders) {
  Result<NamedPath> named = resolve_path(path, folders);
  if (!named.is_ok()) return {failed_item(path, named.status())};
  if (named->is_folder) return folder_tables(path, folders);
  return {{std::move(named->path)}};
}

}  // namespace

std::vector<ListingItem> gather_tables(const std::vector<std::string>& paths,
                                       FolderIndexes& folders) {
  if (paths.empty()) return folder_tables("", folders);
  // One path names each table once: a folder's entries differ, so only a second path
  // can name a table again.
  if (paths.size() == 1) return tables_named(paths.front(), folders);
  std::vector<ListingItem> items;
  // Two spellings of one path ("./T.DBF", "T.DBF", "data//T.DBF" and "data/T.DBF") are
  // one table.
  std::unordered_set<std::string> seen;
  auto add = [&](ListingItem item) {
    if (seen.insert(table_key(item.file)).second) {
      items.push_back(std::move(item));
    }
  };
  for (const std::string& path : paths) {
    for (ListingItem& item : tables_named(path, folders)) add(std::move(item));
  }
  return items;
}

}  // namespace tabscope
