// The names of one folder, read once, for looking up files beside a table (its memo
// file, its .cpg file) by name in any case without reading the folder again for each.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabscope {

class FolderIndex {
 public:
  // Reads the names in `folder` ("" for the current one); a folder that cannot be read
  // gives an index with no names.
  static FolderIndex read(const std::string& folder);
  // An index of exactly `names`, in that order (for tests).
  explicit FolderIndex(std::vector<std::string> names);

  // Whether `name` is in the folder, byte for byte.
  bool has(std::string_view name) const;
  // The first name of the folder (in its own order) equal to `name` in any ASCII case.
  std::optional<std::string> find_any_case(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::size_t> exact_;  // name -> its index
  std::unordered_map<std::string, std::size_t> upper_;  // upper-cased -> first index
};

// The indexes of the folders of one listing, each read the first time it is asked for;
// safe to use from several threads.
class FolderIndexes {
 public:
  // The index of `folder` ("" for the current one). The reference stays valid as long
  // as this object.
  const FolderIndex& folder(const std::string& folder);

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<FolderIndex>> folders_;
};

}  // namespace tabscope
