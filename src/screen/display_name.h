// How a file name, kept as the bytes on disk, is shown on the code page 437 screen in a
// given number of cells: UTF-8 becomes the matching glyphs, anything that cannot be shown
// becomes '?', and a name too long for its room is shortened around a '~'.
#pragma once

#include <string>
#include <string_view>

namespace tabscope {

// The code page 437 bytes that show `name` in at most `room` cells (none when `room` is
// 0 or less). Each valid UTF-8 character becomes its code page 437 byte where there is
// one; characters without a glyph, control bytes (below 20h and 7Fh) and each byte that
// is not part of valid UTF-8 become '?'. A name longer than `room` keeps as many leading
// characters as fit before "~" and its extension (from the last dot), so
// "ROADS_NETWORK_2024.DBF" in 18 cells reads "ROADS_NETWORK~.DBF"; when "~" and the
// extension leave no room for a leading character, the name is cut to `room` - 1
// characters and ends in "~". Pure: the result depends on the arguments only.
std::string display_name(std::string_view name, int room);

}  // namespace tabscope
