// The screens' own rule on a table header of any dialect (table_header.h): they show
// dBASE III tables only (version byte 03h or 83h, the types C, N, L, D and M), and know
// a field by at most 10 bytes of its name. Pure.
#pragma once

#include <string>

#include "base/status.h"
#include "dbf/table_header.h"

namespace tabscope {

// Whether the screens show the table of `header`: ok; the database error "no dbf" when
// its version byte is not 03h or 83h ("version byte 30h"); "field type" when a field's
// type is not C, N, L, D or M ("field 3 PRICE has type F": the first such field, its
// name as dbase3_name gives it in code page 437 glyphs in UTF-8, a type that is no
// printable letter by its value).
Status dbase3_status(const TableHeader& header);

// The name field `f` is known by on the screens: its stored name's first 10 bytes at
// most, ASCII letters upper-cased.
std::string dbase3_name(const TableField& f);
// Writes dbase3_name(f) at `out`, which has room for its 10 bytes, and gives its length.
std::size_t put_dbase3_name(const TableField& f, char* out);

}  // namespace tabscope
