#include "program/start_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dbf/table_lookup.h"
#include "dbf/table_open.h"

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
  const std::string found = find_table_file(path);
  if (found.empty()) {
    const std::string name = table_file_name(path);
    if (name == path) return {{}, std::strerror(ENOENT)};
    // ".DBF" was added to the name, as the screens add it.
    if (exists) return {{}, "not a folder, and there is no table " + name};
    return {{}, std::string(std::strerror(ENOENT)) + " (nor " + name + ")"};
  }
  if (::stat(found.c_str(), &st) != 0) return {{}, std::strerror(errno)};
  if (!S_ISREG(st.st_mode)) return {{}, kNotAFile};
  return {split_path(found), ""};
}

std::string enter_start_place(const StartPlace& place) {
  if (::chdir(place.folder.c_str()) == 0) return "";
  return std::strerror(errno);
}

}  // namespace tabscope
