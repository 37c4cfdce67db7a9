// The deep check of a listed table: its records read and checked (records/table_check.h)
// beside what surveying its header found.
#pragma once

#include "listing/listed_table.h"

namespace tabscope {

// Checks the records of `table` when it could be read (its survey is ok) and sets its
// `records`; a table whose records cannot be read (a read that fails) becomes one that
// could not be read, with that error. A table that could not be read is left as it is.
void check_listed_records(ListedTable& table);

}  // namespace tabscope
