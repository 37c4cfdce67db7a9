#include "dbf/table_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/posix_file.h"
#include "base/text.h"

namespace tabscope {

std::string table_file_name(const std::string& name) {
  return split_extension(name).has_dot ? name : name + ".DBF";
}

namespace {

bool is_regular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The lookup with the folder's index from `index_of(folder)`.
template <typename IndexOf>
FoundTable find_with(const std::string& name, IndexOf index_of) {
  const std::string file = table_file_name(name);
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 || errno != ENOENT) return {file};
  const PathParts parts = split_folder(file);
  if (parts.name.empty()) return {};
  const FolderIndex& folder = index_of(std::string(parts.folder));
  // As the picker lists regular files only, a folder or FIFO of that name in another
  // case is no match.
  std::vector<std::string> names;
  if (const std::optional<std::string> found = folder.find_any_case(parts.name)) {
    names.push_back(*found);
  } else if (!folder.whole()) {
    names = {ascii_upper(parts.name), ascii_lower(parts.name)};
  }
  for (const std::string& candidate : names) {
    const std::string path = std::string(parts.folder) + candidate;
    if (is_regular(path)) return {path};
  }
  return {"", folder.error()};
}

}  // namespace

FoundTable find_table_file(const std::string& name) {
  std::optional<FolderIndex> read;
  return find_with(name, [&](const std::string& folder) -> const FolderIndex& {
    return read.emplace(FolderIndex::read(folder));
  });
}

FoundTable find_table_file(const std::string& name, FolderIndexes& folders) {
  return find_with(name, [&](const std::string& folder) -> const FolderIndex& {
    return folders.folder(folder);
  });
}

std::string folder_words(int err) {
  return "cannot read the folder: " + errno_words(err);
}

namespace {

// `path`, there as `st` says and no regular file, as a place: a folder that can be read;
// anything else (a FIFO, a device, a socket) is none.
Result<NamedPath> as_place(const std::string& path, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) {
    return Status::dos(
        kDosAccessDenied, path,
        std::string(file_kind_words(st.st_mode)) + ", not a folder or a regular file");
  }
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    return Status::dos_from_errno(err, path).because(folder_words(err));
  }
  return NamedPath{true, path};
}

// `path` as the name of a table: the file `lookup` found for it, or why there is none.
Result<NamedPath> as_table(const std::string& path, bool exists, const FoundTable& lookup) {
  const std::string name = table_file_name(path);
  const std::string& found = lookup.file;
  if (found.empty()) {
    // A folder that cannot be read was not searched: that, not absence, is the reason.
    if (lookup.folder_error != 0 && lookup.folder_error != ENOENT) {
      const int err = lookup.folder_error;
      return Status::dos_from_errno(err, name).because(folder_words(err));
    }
    if (name == path) return Status::dos(kDosFileNotFound, path, "no such file or directory");
    return Status::dos(kDosFileNotFound, name,
                       exists ? "not a folder, and there is no table " + name
                              : "no such file or directory, nor " + name);
  }
  struct stat st {};
  if (::stat(found.c_str(), &st) != 0) return Status::dos_from_errno(errno, found);
  if (S_ISDIR(st.st_mode)) {
    return Status::dos(kDosAccessDenied, found, found + " is a folder, not a table");
  }
  if (!S_ISREG(st.st_mode)) {
    return Status::dos(kDosAccessDenied, found,
                       std::string(file_kind_words(st.st_mode)) + ", not a regular file");
  }
  return NamedPath{false, found};
}

// The judgement of `path`, a table looked for by `find(path)`.
template <typename Find>
Result<NamedPath> resolve_with(const std::string& path, Find find) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && (errno != ENOENT || path.empty() || path.back() == '/')) {
    if (errno == ENOENT) return Status::dos(kDosFileNotFound, path, "no such file or directory");
    return Status::dos_from_errno(errno, path);
  }
  if (exists && !S_ISREG(st.st_mode)) return as_place(path, st);
  // A regular file, or nothing: the name of a table.
  return as_table(path, exists, find(path));
}

}  // namespace

Result<NamedPath> resolve_path(const std::string& path) {
  return resolve_with(path, [](const std::string& p) { return find_table_file(p); });
}

Result<NamedPath> resolve_path(const std::string& path, FolderIndexes& folders) {
  return resolve_with(path, [&](const std::string& p) { return find_table_file(p, folders); });
}

}  // namespace tabscope
