// The text form of the listing for scripts: per table a heading line with its file name,
// dialect and code page, one line per field with the columns of the screen's listing
// (number, name, type, length, decimals), the summary line and a line per problem;
// failures as one line each for the error stream; and the check's lines. The text is
// UTF-8: field names are decoded from the table's code page, with no control character.
#pragma once

#include <string>

#include "listing/listed_table.h"

namespace tabscope {

// The lines of a table that could be read (its survey is ok), each ending in a newline:
// "FILE (DIALECT, ENCODING)", control characters of the file name shown as '?' (and
// "unknown code page" for an encoding not known); one line per field,
// "  1 NAME       C   10  0" (the number at least 3 wide, the name as the screen shows
// it in 10, the type, the length byte in 3, the decimals at least 2 wide; wider
// numbers widen their column, never turn into asterisks; control characters of a name
// as their code page 437 glyphs, C1 controls as '?'); "Bytes Used: N  Plus N Memo
// Bytes  N Records"; and "  problem: TEXT" for each problem. When its records were
// checked, then "  problem: CODE in FIELD: TEXT (N records: A, B, C ...)" for each
// problem of its records (no field for a record-wide one; "..." when there are more than
// the three named) and "N records read, N deleted, N problems" (of the header and the
// records; "1 record", "1 problem"). Pure.
std::string text_table(const ListedTable& table);

// The check's lines of a table that could be read: "FILE: TEXT" and a newline for each
// of its problems, control characters shown as '?' in the file name and as glyphs in the
// text; when its records were checked, "FILE: " and the line of each problem of its
// records as text_table gives it, then, when there was any problem, "FILE: N records
// read, N deleted, N problems". "" for a sound table. Pure.
std::string check_lines(const ListedTable& table);

// "FILE: words (reason)" and a newline for a table that could not be read, with control
// characters shown as '?'. Pure.
std::string text_error_line(const ListedTable& table);

}  // namespace tabscope
