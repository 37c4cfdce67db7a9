// Two typical screens as models, for measuring what showing them costs: the picker with
// its bar on a given list row, and a full page of the three-column structure listing.
#pragma once

#include "screen/screen.h"

namespace tabscope {

// The picker frame with 14 names and the bar on list row `bar` (0-13).
Screen picker_screen(int bar);
// The heading, 54 field lines in the colours of their types, and the summary line.
Screen listing_screen();

}  // namespace tabscope
