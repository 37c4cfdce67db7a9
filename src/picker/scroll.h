// SCROLL: moves the lines of a window of the screen up or down and blanks the lines that
// come free in a fill colour, which it reads from a colour string by rules of its own
// (simpler than the screen colour settings').
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace tabscope {

// The five colour slots of `color`: each colour character replaces what the current slot
// holds (B then G is 3, B then R 5, G then R 6), '+' adds 8, '*' 80h, 'U' 17h, ',' and '/'
// move to the next slot, and every other character is skipped. Reading stops after the
// fifth slot; slots not reached stay 0. Pure.
std::array<uint8_t, 5> scroll_color_slots(std::string_view color);

// The attribute of the cells a scroll blanks: (slot 1 x 16) mod 256, black on the
// background of the first group. Pure.
uint8_t scroll_fill_attr(std::string_view color);

// Moves the lines of the window (top, left)-(bottom, right), edges included, by `lines`:
// up when `direction` is 0, down when it is 1, blanking the freed lines in the fill
// attribute of `color`. A count of 0, a negative one or one beyond the window's height
// blanks the whole window. A call with top outside 0..23, bottom not in top+1..24, left
// outside 0..78, right not in left+1..79 or another direction changes nothing. Cells
// outside the window, the cursor and the colour settings never change.
void scroll(Screen& screen, int top, int left, int bottom, int right, int lines, int direction,
            std::string_view color);

}  // namespace tabscope
