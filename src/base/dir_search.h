// GETFIRST and GETNEXT: one directory search for the whole program, walking the regular
// files whose names match a DOS file mask, in the directory's own order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/folder_index.h"

namespace tabscope {

// The tables the picker lists and the listing for scripts finds: the mask of the
// directory search.
inline constexpr std::string_view kMask = "*.dbf";

// What DirSearch::scan finds.
struct FolderScan {
  std::vector<std::string> names;
  FolderIndex index;
  int error = 0;
};

class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  // Starts a new search for `mask` (an optional directory part and a name pattern with
  // ? and *), abandoning any search in progress; returns the first matching name,
  // without the directory part, or "" when there is none or the search fails.
  std::string getfirst(std::string_view mask);
  // The next matching name of the latest search, or "" at its end (and ever after).
  std::string getnext();
  // Why the latest search ended early: the errno of opening or reading its directory
  // (or of looking at an entry), 0 while it runs, after it walked to its end, or
  // before the first getfirst. The names already given stand.
  int error() const;

  // One walk over the folder of `mask` (as getfirst takes it) that gives both what a
  // search gives, the matching names in the folder's order and error()'s errno, and an
  // index of every name in the folder, built, for the files looked up beside those.
  // Unlike a search it also gives the links it may not follow (EACCES): a listing
  // says why such a table cannot be read rather than pass it over.
  static FolderScan scan(std::string_view mask);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tabscope
