#include "base/folder_index.h"

#include <dirent.h>

#include "base/text.h"

namespace tabscope {

FolderIndex::FolderIndex(std::vector<std::string> names) : names_(std::move(names)) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    exact_.emplace(names_[i], i);
    upper_.emplace(ascii_upper(names_[i]), i);  // keeps the first of names equal in case
  }
}

FolderIndex FolderIndex::read(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                          ::closedir);
  // A failed readdir ends the walk as its end does: the names read stand.
  while (dir) {
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    names.emplace_back(entry->d_name);
  }
  return FolderIndex(std::move(names));
}

bool FolderIndex::has(std::string_view name) const {
  return exact_.contains(std::string(name));
}

std::optional<std::string> FolderIndex::find_any_case(std::string_view name) const {
  const auto it = upper_.find(ascii_upper(name));
  if (it == upper_.end()) return std::nullopt;
  return names_[it->second];
}

const FolderIndex& FolderIndexes::folder(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<FolderIndex>& index = folders_[folder];
  if (!index) index = std::make_unique<FolderIndex>(FolderIndex::read(folder));
  return *index;
}

}  // namespace tabscope
