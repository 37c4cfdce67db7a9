/*
 * Resolves a path to a folder and an optional table name, then, as a separate step, changes into
 * that folder.
 */
#include "program/start_place.h"

#include <unistd.h>

#include <cerrno>

#include "base/text.h"
#include "dbf/table_lookup.h"

namespace tabscope {

Result<StartPlace> find_start_place(const std::string& path) {
  const Result<NamedPath> named = resolve_path(path);
  if (!named.is_ok()) return named.status();
  if (named->is_folder) return StartPlace{named->path, ""};
  return StartPlace{folder_of(named->path), std::string(split_folder(named->path).name)};
}

// On success relative paths start from the new folder, which is why `place.table` is a bare name.
Status enter_start_place(const StartPlace& place) {
  if (::chdir(place.folder.c_str()) == 0) return Status::ok();
  return Status::dos_from_errno(errno, place.folder);
}

}  // namespace tabscope
