// COMPOSE: one record of the structure table as the 24-character field line of the
// listing, and the colour string it is drawn in, chosen by the field's type letter.
#pragma once

#include <string>

#include "program/session.h"

namespace tabscope {

// Width of a field line.
inline constexpr int kFieldLineWidth = 24;

// Writes into `lineo` the line for the current record of the structure table (open in
// the current work area of `session.tables`): number, name as stored, type letter,
// length and decimals, numbers too wide shown as asterisks. Writes into `fld_col` a copy
// of the colour string for the type (C c_magenta, D c_green, L c_cyan, M c_red,
// N c_yellow) or " " for any other type. At end of file `lineo` is "" and `fld_col` " ".
// Moves no record pointer and leaves the screen and its colours alone.
void compose(Session& session, std::string& lineo, std::string& fld_col);

}  // namespace tabscope
