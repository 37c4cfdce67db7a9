// Text from outside (an argument, a file name) made safe to write to a terminal: no
// control character in it can act as one.
#pragma once

#include <string>
#include <string_view>

namespace tabscope {

// `text` with every control character shown as '?': the bytes below 20h, 7Fh, the C1
// controls U+0080-U+009F written in UTF-8, and a byte 80h-9Fh that is not part of a
// UTF-8 character (an 8-bit terminal reads it as a C1 control). Every other byte is
// kept as it is, valid UTF-8 or not. Pure.
std::string printable(std::string_view text);

}  // namespace tabscope
