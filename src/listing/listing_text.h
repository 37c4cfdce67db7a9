// The text form of the listing for scripts: per table a heading line with its file name,
// one line per field with the columns of the screen's listing (number, name, type,
// length, decimals), and the summary line; failures as one line each for the error
// stream. The text is UTF-8: field names are shown as their code page 437 glyphs.
#pragma once

#include <string>

#include "listing/listed_table.h"

namespace tabscope {

// The lines of a table that could be read (its inspection is ok), each ending in a
// newline: the file name with control characters shown as '?'; one line per field,
// "  1 NAME       C   10  0" (the number at least 3 wide, the name as the screen shows
// it in 10, the type, the length byte in 3, the decimals at least 2 wide; wider
// numbers widen their column, never turn into asterisks); and "Bytes Used: N  Plus N
// Memo Bytes  N Records". Pure.
std::string text_table(const ListedTable& table);

// The check's lines of a table that could be read: "FILE: TEXT" and a newline for each
// of its problems, control characters shown as '?' in the file name and as glyphs in the
// text; "" for a sound table. Pure.
std::string check_lines(const ListedTable& table);

// "FILE: words (reason)" and a newline for a table that could not be read, with control
// characters shown as '?'. Pure.
std::string text_error_line(const ListedTable& table);

}  // namespace tabscope
