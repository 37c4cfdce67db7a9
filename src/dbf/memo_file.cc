#include "dbf/memo_file.h"

#include <cerrno>

#include "base/any_case_name.h"
#include "base/text.h"

namespace tabscope {

std::string memo_file_name(const std::string& table_name) {
  return std::string(split_extension(table_name).stem) + ".DBT";
}

namespace {

// The memo file `file` opened by the name `name`, or why not.
MemoFile memo_opened(Result<OpenFile> file, const std::string& name) {
  if (!file.is_ok()) return {file.status(), {}, name};
  return {Status::ok(), std::move(file->fd), name, file->size()};
}

// The rules of both lookups: `upper`, then the name with its extension in lower case,
// then what `any_case` finds for `upper`; a name `may_be_there` says is not is not
// tried.
template <typename AnyCase, typename MayBeThere>
MemoFile open_by_rules(const std::string& upper, std::size_t extension_size, AnyCase any_case,
                       MayBeThere may_be_there) {
  const std::size_t stem = upper.size() - extension_size;
  const std::string lower = upper.substr(0, stem) + ascii_lower(upper.substr(stem));
  for (const std::string& candidate : {upper, lower}) {
    if (!may_be_there(candidate)) continue;
    Result<OpenFile> file = open_regular_file(candidate);
    if (file.status().dos_code() != kDosFileNotFound)
      return memo_opened(std::move(file), candidate);
  }
  const std::string found = any_case(upper);
  if (found.empty()) {
    return memo_opened(Status::dos(kDosFileNotFound, upper, errno_words(ENOENT)), upper);
  }
  return memo_opened(open_regular_file(found), found);
}

}  // namespace

MemoFile open_memo_file(const std::string& table_name) {
  return open_by_rules(
      memo_file_name(table_name), 3, [](const std::string& name) { return find_in_any_case(name); },
      [](const std::string&) { return true; });
}

MemoFile open_memo_file(const std::string& table_name, std::string_view extension,
                        const FolderIndex& folder) {
  const std::string upper =
      std::string(split_extension(table_name).stem) + "." + std::string(extension);
  // A whole index knows which names are there: a missing memo file costs no failed
  // opens.
  return open_by_rules(
      upper, extension.size(),
      [&](const std::string& name) { return find_in_any_case(name, folder); },
      [&](const std::string& name) {
        return !folder.whole() || folder.has(split_folder(name).name);
      });
}

}  // namespace tabscope
