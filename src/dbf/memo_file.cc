#include "dbf/memo_file.h"

#include "base/any_case_name.h"
#include "base/text.h"

namespace tabscope {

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
