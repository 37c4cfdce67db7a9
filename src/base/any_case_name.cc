#include "base/any_case_name.h"

#include <dirent.h>

#include <memory>

#include "base/text.h"

namespace tabscope {

std::string find_in_any_case(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string wanted = path.substr(prefix.size());
  if (wanted.empty()) return "";
  const std::string dir = prefix.empty() ? "." : prefix;
  // A failed readdir ends the walk as its end does: nothing found.
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return "";
  while (const dirent* entry = ::readdir(stream.get())) {
    if (equals_ignoring_case(entry->d_name, wanted)) return prefix + entry->d_name;
  }
  return "";
}

}  // namespace tabscope
