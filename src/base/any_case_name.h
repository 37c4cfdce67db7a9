// Finding a file by its name in any case. Linux names are case-sensitive and DOS names
// are not, so a table or memo file named ORDERS.DBT may be stored as orders.dbt or
// Orders.Dbt; the program finds it as DOS would.
#pragma once

#include <string>

#include "base/folder_index.h"

namespace tabscope {

// The first entry of the folder of `path` (its part up to the last '/', or the current
// folder) whose name equals the last component of `path` regardless of ASCII case, with
// the folder part in front as given; "" when there is none or the folder cannot be read.
// The name as it stands is not tried first: that is the caller's, who knows what else to
// try.
std::string find_in_any_case(const std::string& path);

// The same, looked up in `folder`, the index already read of the folder of `path`.
std::string find_in_any_case(const std::string& path, const FolderIndex& folder);

}  // namespace tabscope
