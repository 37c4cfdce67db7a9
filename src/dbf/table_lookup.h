// Finding a table by the name it was given, as DOS would: ".DBF" is added to a name
// without extension, and a name that is not there as given is looked for in any case.
// The screens and the listing for scripts both find the tables named this way.
#pragma once

#include <string>

#include "base/folder_index.h"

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

}  // namespace tabscope
