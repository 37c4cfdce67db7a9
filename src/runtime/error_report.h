// The runtime error report: row 0 names the procedure, the statement and the error, and
// "QUIT? (Q/A/I) " asks what to do. Q ends the program in order (exit 0), A ends it at
// once (exit 1), I blanks row 0, puts the cursor back and lets the caller go on.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "runtime/keyboard.h"
#include "screen/screen.h"

namespace tabscope {

// The text of row 0 before the question, cut to the 60 columns it may fill: the
// procedure's name, the failing statement's number and what failed.
std::string error_line(std::string_view proc, int statement, const Status& status);

// Shows the report for a failed `status` and waits for Q, A or I (either case; other
// keys are ignored). Returns only after I; throws ProgramExit{0} after Q and
// ProgramExit{1} after A. Does nothing when `status` is ok.
void report_error(Screen& screen, Keyboard& keyboard, std::string_view proc, int statement,
                  const Status& status);

}  // namespace tabscope
