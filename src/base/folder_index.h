// The names of one folder, read once, for looking up files beside a table (its memo
// file, its .cpg file) by name in any case without reading the folder again for each.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabscope {

class FolderIndex {
 public:
  // Reads the names in `folder` ("" for the current one); a folder that cannot be read
  // gives an index with no names.
  static FolderIndex read(const std::string& folder);
  // An index of exactly `names`, in that order (for tests).
  explicit FolderIndex(std::vector<std::string> names);
  // An index built a name at a time, by one who reads the folder anyway: add() each
  // name in the folder's order, then index() once, with the errno that ended the
  // reading early (0 when the names are all the folder's); only then look names up.
  FolderIndex() = default;
  void add(std::string_view name);
  void index(int error);

  // Whether `name` is in the folder, byte for byte.
  bool has(std::string_view name) const;
  // The first name of the folder (in its own order) equal to `name` in any ASCII case.
  std::optional<std::string> find_any_case(std::string_view name) const;
  // Whether the index holds every name the folder had when it was read: false when the
  // folder could not be read to its end, so that a name not in it may still be there.
  bool whole() const { return error_ == 0; }
  // Why the folder could not be read to its end (an errno), or 0.
  int error() const { return error_; }

 private:
  // Names are found by the hash of their upper-cased bytes in an open-addressed table
  // over one buffer of every name: a folder of 100 000 names costs two allocations, not
  // a few hundred thousand.
  std::string_view name(std::size_t i) const;
  // The first name in folder order for which `same` holds, among those that equal
  // `name` in any case.
  template <typename Same>
  std::optional<std::size_t> first(std::string_view name, Same same) const;

  std::string pool_;               // the names one after another, in folder order
  std::vector<std::size_t> ends_;  // where each name ends in pool_
  // 0 for none, else the high half of the name's hash and its index + 1.
  std::vector<uint64_t> slots_;
  int error_ = 0;
};

// The indexes of the folders of one listing, each read the first time it is asked for;
// safe to use from several threads.
class FolderIndexes {
 public:
  // The index of `folder` ("" for the current one). The reference stays valid as long
  // as this object.
  const FolderIndex& folder(const std::string& folder);
  // Keeps `index` (built) as that of `folder`, unless the folder has one already;
  // returns the one kept, valid as long as this object.
  const FolderIndex& add(const std::string& folder, FolderIndex index);

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<FolderIndex>> folders_;
};

}  // namespace tabscope
