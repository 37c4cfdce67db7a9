// DISPLAY: the paged structure listing under the heading: one field line per record of
// the structure table in one, two or three columns, with a key wait between pages.
#pragma once

#include <span>

#include "dbf/structure_records.h"
#include "runtime/keyboard.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

// Lists the structure table `records` (tfields is their number) in the layout of the
// heading that `header` has just drawn, with c_cyan current. One column up to 18 fields,
// two up to 36, three columns on up to three pages of 54 up to 162; more fields draw no
// field lines. Between pages it shows "Press any key to continue.." on the bottom row
// and waits for a key, which stays `keyboard.lastkey()`. Returns with c_cyan current.
void display(Screen& screen, Keyboard& keyboard, std::span<const StructureRecord> records,
             const ColorScheme& scheme);

}  // namespace tabscope
