// Where the screens start when a path is given on the command line: a folder to work
// in as if started there, or a table to show at once, in its own folder. The path is
// judged before the terminal is touched, so a wrong one is one line on standard error.
#pragma once

#include <string>

#include "base/status.h"

namespace tabscope {

// The folder to work in ("." for the current one) and, for a table, its file name there
// as stored on disk (empty for a folder: the screens begin with the list).
struct StartPlace {
  std::string folder;
  std::string table;
};

// Judges `path` as resolve_path does (a folder, a link to one included, is the place
// itself; anything else names a table in its folder), or gives why it is no place, with
// the reason the listing gives for it too.
Result<StartPlace> find_start_place(const std::string& path);

// Makes `place.folder` the working directory; a failure is the DOS error naming it,
// with why.
Status enter_start_place(const StartPlace& place);

}  // namespace tabscope
