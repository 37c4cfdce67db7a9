// GETFILE: the database directory picker. A framed list of the names in a directory that
// match a mask, with a highlight bar moved by Up and Down; Enter chooses, Escape leaves.
#pragma once

#include <string>
#include <string_view>

#include "program/session.h"

namespace tabscope {

// The most names the picker lists; one more ends it with "Too many files....".
inline constexpr int kMaxListedFiles = 98;

// Lets the user choose a file whose name matches `mask` (read with session.search) in a
// frame with corners (trow, lcol) and (brow, rcol); the title goes on row trow - 1 and
// the messages on rows 21 and 22. The frame must lie on the screen with trow >= 1 and
// be at least three rows and three columns in size. Frame, title and messages are drawn
// in the current colour (the caller makes session.c_cyan current); the bar is shown in
// session.r_cyan, and c_cyan is current again after every highlight.
// On Enter `file` receives the highlighted name as the bytes on disk; on Escape, or after
// the message for no matching name or for more than kMaxListedFiles names (shown for up
// to three seconds or until a key, which becomes the last key), it receives "". The
// screen and cursor are put back as they were on every way out, exceptions included.
void getfile(Session& session, std::string_view mask, std::string& file, int trow, int lcol,
             int brow, int rcol);

}  // namespace tabscope
