// HEADER: the heading of the structure report on rows 0 to 3, with the viewed table's
// file name and the column titles of the layout that the number of fields chooses.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

// Draws the heading for `tfields` fields: the heading rows in c_cyan, then `fname`
// without trailing blanks in c_yellow on row 1 (shortened where it would leave the box or
// the screen), and leaves c_cyan current. Writes only the heading's own cells; the caller
// clears the screen first.
void header(Screen& screen, std::string_view fname, int64_t tfields, const ColorScheme& scheme);

}  // namespace tabscope
