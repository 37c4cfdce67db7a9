#include "dbf/table_lookup.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/text.h"

namespace tabscope {

std::string table_file_name(const std::string& name) {
  return split_extension(name).has_dot ? name : name + ".DBF";
}

namespace {

bool is_regular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The lookup with the folder's index from `index_of(folder)`.
template <typename IndexOf>
FoundTable find_with(const std::string& name, IndexOf index_of) {
  const std::string file = table_file_name(name);
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 || errno != ENOENT) return {file};
  const PathParts parts = split_folder(file);
  if (parts.name.empty()) return {};
  const FolderIndex& folder = index_of(std::string(parts.folder));
  // As the picker lists regular files only, a folder or FIFO of that name in another
  // case is no match.
  std::vector<std::string> names;
  if (const std::optional<std::string> found = folder.find_any_case(parts.name)) {
    names.push_back(*found);
  } else if (!folder.whole()) {
    names = {ascii_upper(parts.name), ascii_lower(parts.name)};
  }
  for (const std::string& candidate : names) {
    const std::string path = std::string(parts.folder) + candidate;
    if (is_regular(path)) return {path};
  }
  return {"", folder.error()};
}

}  // namespace

FoundTable find_table_file(const std::string& name) {
  std::optional<FolderIndex> read;
  return find_with(name, [&](const std::string& folder) -> const FolderIndex& {
    return read.emplace(FolderIndex::read(folder));
  });
}

FoundTable find_table_file(const std::string& name, FolderIndexes& folders) {
  return find_with(name, [&](const std::string& folder) -> const FolderIndex& {
    return folders.folder(folder);
  });
}

}  // namespace tabscope
