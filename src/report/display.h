// DISPLAY: the paged structure listing under the heading: one field line per record of
// the structure table in one, two or three columns, with a key wait between pages.
#pragma once

#include "program/session.h"

namespace tabscope {

// Lists the structure table (open in the current work area, on its first record, with
// `session.tfields` records) in the layout of the heading that `header` has just drawn,
// with c_cyan current. One column up to 18 fields, two up to 36, three columns on up to
// three pages of 54 up to 162; more fields draw no field lines. Between pages it shows
// "Press any key to continue.." on row `session.bot` and waits for a key, whose code it
// leaves in `session.i`. Uses `session.line`, the line and colour variables as work
// space, moves the record pointer, and returns with c_cyan current.
void display(Session& session);

}  // namespace tabscope
