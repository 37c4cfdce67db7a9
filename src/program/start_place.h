// Where the screens start when a path is given on the command line: a folder to work
// in as if started there, or a table to show at once, in its own folder. The path is
// judged before the terminal is touched, so a wrong one is one line on standard error.
#pragma once

#include <optional>
#include <string>

namespace tabscope {

// The folder to work in ("." for the current one) and, for a table, its file name there
// as stored on disk (empty for a folder: the screens begin with the list).
struct StartPlace {
  std::string folder;
  std::string table;
};

// Either the place, or why the path cannot be one (`error` not empty).
struct StartPlaceResult {
  StartPlace place;
  std::string error;
};

// Judges `path`, reading only what stat and the folder's names say. A folder (a link to
// one included) is the place itself. Anything else names a table: ".DBF" is added to a
// name without extension, and the table is that name as it stands or, when nothing is
// there, the name of its folder that equals it in any case; it must be a regular file
// (or a link to one). The error is the reason in the C library's words ("No such file
// or directory", "Permission denied") or "not a folder or a regular file"; when ".DBF"
// was added and nothing was found, it names the table looked for too.
StartPlaceResult find_start_place(const std::string& path);

// Makes `place.folder` the working directory. Returns "" or the reason it could not.
std::string enter_start_place(const StartPlace& place);

}  // namespace tabscope
