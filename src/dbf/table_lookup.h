// Finding a table by the name it was given, as DOS would: ".DBF" is added to a name
// without extension, and a name that is not there as given is looked for in any case;
// and what a path named on the command line is, a folder or a table, or why it is
// neither, in one set of words. The screens and the listing for scripts both judge the
// paths they are given this way.
#pragma once

#include <string>

#include "base/folder_index.h"
#include "base/status.h"

namespace tabscope {

// The name a table is opened by: `name` with ".DBF" added when its last component has no
// extension (so "" becomes ".DBF").
std::string table_file_name(const std::string& name);

// What looking for a table found: the file, or "" with, where its folder could not be
// read to look in any case, why (an errno; 0 when the folder was read and holds none).
struct FoundTable {
  std::string file;
  int folder_error = 0;
};

// The file the table `name` is: table_file_name(name) when anything is there by that
// name (or when stat fails for another reason than its absence, so that opening it
// reports that reason); else the first regular file (or link to one) of its folder
// whose name equals it in any case, with the folder part as given. Where the folder
// cannot be read, the name upper-cased and lower-cased are tried instead.
FoundTable find_table_file(const std::string& name);
// The same, the folder looked up in `folders`, which reads each folder once however
// many names are looked for in it.
FoundTable find_table_file(const std::string& name, FolderIndexes& folders);

// What a path named on the command line stands for: a folder (the path as given), or a
// table (its file, as find_table_file finds it).
struct NamedPath {
  bool is_folder = false;
  std::string path;
};

// Judges `path` by what stat says of it (and, for a table, the names of its folder). A
// folder must be readable and searchable. Anything else names a table, which must be a
// regular file (or a link to one). Failures are DOS errors with their reason, in one
// set of words: a missing path "no such file or directory", naming the path; a missing
// table, ".DBF" added, "no such file or directory, nor NAME.DBF", or "not a folder, and
// there is no table NAME.DBF" when the path is a file, naming NAME.DBF; "a FIFO, not a
// folder or a regular file" (a device, a socket), naming the path, and "a FIFO, not a
// regular file" for the table found with ".DBF" added; "NAME.DBF is a folder, not a
// table"; an unreadable folder, or one that could not be searched for the table,
// folder_words(errno); any other failure of stat its errno's words (errno_words).
Result<NamedPath> resolve_path(const std::string& path);
// The same, a folder searched in any case looked up in `folders` (see find_table_file).
Result<NamedPath> resolve_path(const std::string& path, FolderIndexes& folders);

// The reason for a folder that cannot be read, from the errno of the failure: "cannot
// read the folder: permission denied".
std::string folder_words(int err);

}  // namespace tabscope
