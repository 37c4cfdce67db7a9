// Finding a table's memo file: the table's name without its extension plus ".DBT" (or
// the dialect's extension), then that extension in lower case, then any name in the same
// directory equal to the first one regardless of case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/folder_index.h"
#include "base/posix_file.h"
#include "base/status.h"

namespace tabscope {

// The memo file name as reported when it is missing: the table's name without its
// extension, plus ".DBT".
std::string memo_file_name(const std::string& table_name);

// A memo file opened: `fd` owns it and `name` is the name it was found by; on failure
// `status` says why and `name` is the name reported.
struct MemoFile {
  Status status;
  UniqueFd fd;
  std::string name;
  uint64_t size = 0;  // its size when opened
};

// Opens the memo file of the table `table_name` read-only. Missing: DOS error 2 with
// memo_file_name(); a file found but not opened: its DOS error with its own name; each
// with why (see open_regular_file).
MemoFile open_memo_file(const std::string& table_name);
// The same for a memo file of extension `extension` ("DBT", "FPT"), its name in any case
// looked up in `folder`, the index of the table's folder, instead of reading the folder.
MemoFile open_memo_file(const std::string& table_name, std::string_view extension,
                        const FolderIndex& folder);

}  // namespace tabscope
