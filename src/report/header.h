// HEADER: the heading of the structure report on rows 0 to 3, with the viewed table's
// file name and the column titles of the layout that the number of fields chooses.
#pragma once

#include "program/session.h"

namespace tabscope {

// Draws the heading for `session.tfields` fields: the heading rows in c_cyan, then
// `session.fname` without trailing blanks in c_yellow on row 1 (shortened where it would
// leave the box or the screen), and leaves c_cyan current. Writes only the heading's own
// cells; the caller clears the screen first.
void header(Session& session);

}  // namespace tabscope
