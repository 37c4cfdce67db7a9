// The main procedure: start-up (the colour scheme by the kind of display, the input
// settings) and the main loop of picking a table, showing its structure and asking
// whether to view another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/console.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

// The colour scheme of a colour or a monochrome display.
ColorScheme color_scheme(bool color_display);

// The check of the reply field: true for "Y" and "N" only.
bool ans(const std::string& reply);

// Start-up, then passes of the main loop on `screen` with keys from `console` (neither is
// owned; both outlive the call) until the program ends. With `first_table` (a table file
// name in the working directory), the first pass shows that table instead of asking the
// picker; every later pass begins with the picker. Returns at the program's own end
// (Escape in the picker, the answer N: exit code 0); the other ways out (Q or A in the
// error report, a signal) throw ProgramExit with the exit code. Either way the tables
// are closed and the scratch table is erased first.
void tabscope(Screen& screen, Console& console,
              const std::optional<std::string>& first_table = std::nullopt);

}  // namespace tabscope
