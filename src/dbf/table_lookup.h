// Finding a table by the name it was given, as DOS would: ".DBF" is added to a name
// without extension, and a name that is not there as given is looked for in any case.
// The screens and the listing for scripts both find the tables named this way.
#pragma once

#include <string>

namespace tabscope {

// The file the table `name` is: table_file_name(name) when anything is there by that
// name (or when stat fails for another reason than its absence, so that opening it
// reports that reason); else the first regular file (or link to one) of its folder
// whose name equals it in any case, with the folder part as given; else "".
std::string find_table_file(const std::string& name);

}  // namespace tabscope
