#include "dbf/table_lookup.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/any_case_name.h"
#include "dbf/table_open.h"

namespace tabscope {

std::string find_table_file(const std::string& name) {
  const std::string file = table_file_name(name);
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 || errno != ENOENT) return file;
  // As the picker lists regular files only, a folder or FIFO of that name in another
  // case is no match.
  const std::string found = find_in_any_case(file);
  if (found.empty() || ::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return found;
}

}  // namespace tabscope
