/*
 * Splits a path, looks its last component up in a folder index, and puts the folder part back in
 * front of the spelling found there.
 */
#include "base/any_case_name.h"

#include "base/text.h"

namespace tabscope {

std::string find_in_any_case(const std::string& path) {
  const PathParts parts = split_folder(path);
  // Returns before the folder is read, so an empty name costs no directory walk.
  if (parts.name.empty()) return "";
  return find_in_any_case(path, FolderIndex::read(std::string(parts.folder)));
}

std::string find_in_any_case(const std::string& path, const FolderIndex& folder) {
  const PathParts parts = split_folder(path);
  if (parts.name.empty()) return "";
  const auto found = folder.find_any_case(parts.name);
  return found ? std::string(parts.folder) + *found : "";
}

}  // namespace tabscope
