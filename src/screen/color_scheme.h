// The colour scheme: the seven colour strings the procedures draw in, chosen once at
// start-up by the kind of display and then passed, read-only, to whoever draws. The
// strings are read by the compiler (screen/colors.h).
#pragma once

#include "screen/colors.h"

namespace tabscope {

struct ColorScheme {
  ColorString c_green;
  ColorString c_cyan;
  ColorString r_cyan;  // the picker's bar: c_cyan with its two colours swapped
  ColorString c_red;
  ColorString c_magenta;
  ColorString c_yellow;
  ColorString c_white;
};

}  // namespace tabscope
