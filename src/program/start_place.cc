#include "program/start_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/posix_file.h"
#include "dbf/table_lookup.h"

namespace tabscope {
namespace {

constexpr char kNotAFile[] = "not a folder or a regular file";

// The folder part of `path` (up to its last '/', kept as given) and the name after it.
StartPlace split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

StartPlaceResult find_start_place(const std::string& path) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return {{path, ""}, ""};
  if (exists && !S_ISREG(st.st_mode)) return {{}, kNotAFile};
  if (!exists && (errno != ENOENT || path.empty() || path.back() == '/')) {
    return {{}, std::strerror(errno)};
  }
  // A regular file, or nothing: the name of a table.
  const FoundTable lookup = find_table_file(path);
  const std::string& found = lookup.file;
  if (found.empty()) {
    const std::string name = table_file_name(path);
    // A folder that cannot be read was not searched: that, not absence, is the reason.
    if (lookup.folder_error != 0 && lookup.folder_error != ENOENT) {
      return {{}, std::strerror(lookup.folder_error)};
    }
    if (name == path) return {{}, std::strerror(ENOENT)};
    // ".DBF" was added to the name, as the screens add it.
    if (exists) return {{}, "not a folder, and there is no table " + name};
    return {{}, std::string(std::strerror(ENOENT)) + " (nor " + name + ")"};
  }
  if (::stat(found.c_str(), &st) != 0) return {{}, std::strerror(errno)};
  if (S_ISDIR(st.st_mode) && found != path) return {{}, found + " is a folder, not a table"};
  if (!S_ISREG(st.st_mode)) return {{}, kNotAFile};
  return {split_path(found), ""};
}

std::string enter_start_place(const StartPlace& place) {
  if (::chdir(place.folder.c_str()) != 0) return std::strerror(errno);
  if (!place.table.empty()) return "";
  // A folder to list must be readable, not only one to enter (mode 711): the list
  // would be empty, and say nothing of why.
  const UniqueFd folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return std::strerror(errno);
  return "";
}

}  // namespace tabscope
