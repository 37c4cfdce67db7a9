// Finding a table's memo file: the table's name without its extension plus ".DBT", then
// plus ".dbt", then any name in the same directory equal to the first one regardless of
// case.
#pragma once

#include <string>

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
};

// Opens the memo file of the table `table_name` read-only. Missing: DOS error 2 with
// memo_file_name(); a file found but not opened: its DOS error with its own name.
MemoFile open_memo_file(const std::string& table_name);

}  // namespace tabscope
