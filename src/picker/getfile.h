// GETFILE: the database directory picker. A framed list of the names in a directory that
// match a mask, with a highlight bar moved by Up and Down; Enter chooses, Escape leaves.
#pragma once

#include <string>
#include <string_view>

#include "base/dir_search.h"
#include "runtime/keyboard.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

// The most names the picker lists; one more ends it with "Too many files....".
inline constexpr int kMaxListedFiles = 98;

// The picker's box: the corners (trow, lcol) and (brow, rcol). It must lie on the
// screen with trow >= 1 and be at least three rows and three columns in size.
struct PickerBox {
  int trow;
  int lcol;
  int brow;
  int rcol;
};

// Lets the user choose a file whose name matches `mask` (read with `search`, which the
// caller owns and which is restarted here) in `frame`; the title goes on row trow - 1 and
// the messages on rows 21 and 22. Clears the screen first. Frame, title and messages are
// drawn in the current colour (the caller makes scheme.c_cyan current); the bar is shown
// in scheme.r_cyan, and c_cyan is current again after every highlight.
// Returns the highlighted name, as the bytes on disk, on Enter; "" on Escape, or after
// the message for no matching name or for more than kMaxListedFiles names (shown for up
// to three seconds or until a key). The key that ended it stays `keyboard.lastkey()`
// (a message that ran out of time leaves the last key from before the call). The screen
// and cursor are put back as they were on every way out, exceptions included.
std::string getfile(Screen& screen, Keyboard& keyboard, DirSearch& search,
                    const ColorScheme& scheme, std::string_view mask, const PickerBox& frame);

}  // namespace tabscope
