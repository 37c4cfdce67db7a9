#include "dbf/memo_file.h"

#include <dirent.h>

#include <memory>

#include "base/text.h"

namespace tabscope {
namespace {

// The entry of the directory of `memo_name` whose name equals its last component in any
// case, with the directory part in front; "" when there is none or the directory cannot
// be read (a failed readdir ends the walk as its end does).
std::string find_in_any_case(const std::string& memo_name) {
  const std::size_t slash = memo_name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : memo_name.substr(0, slash + 1);
  const std::string wanted = memo_name.substr(prefix.size());
  const std::string dir = prefix.empty() ? "." : prefix;
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return "";
  while (const dirent* entry = ::readdir(stream.get())) {
    if (equals_ignoring_case(entry->d_name, wanted)) return prefix + entry->d_name;
  }
  return "";
}

}  // namespace

std::string memo_file_name(const std::string& table_name) {
  return std::string(split_extension(table_name).stem) + ".DBT";
}

MemoFile open_memo_file(const std::string& table_name) {
  const std::string upper = memo_file_name(table_name);
  const std::string lower = upper.substr(0, upper.size() - 4) + ".dbt";
  for (const std::string& candidate : {upper, lower}) {
    OpenedFile file = open_regular_file(candidate);
    if (file.status.dos_code() != kDosFileNotFound) {
      return {std::move(file.status), std::move(file.fd), candidate};
    }
  }
  const std::string found = find_in_any_case(upper);
  if (found.empty()) return {Status::dos(kDosFileNotFound, upper), {}, upper};
  OpenedFile file = open_regular_file(found);
  return {std::move(file.status), std::move(file.fd), found};
}

}  // namespace tabscope
