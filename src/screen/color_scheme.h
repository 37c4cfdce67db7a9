// The colour scheme: the seven colour strings the procedures draw in, chosen once at
// start-up by the kind of display and then passed, read-only, to whoever draws.
#pragma once

#include <string>

namespace tabscope {

struct ColorScheme {
  std::string c_green;
  std::string c_cyan;
  std::string r_cyan;  // the picker's bar: c_cyan with its two colours swapped
  std::string c_red;
  std::string c_magenta;
  std::string c_yellow;
  std::string c_white;
};

}  // namespace tabscope
