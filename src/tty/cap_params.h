// The terminfo string language (what tparm and tputs do), for the capability strings the
// output engine sends: parameters put in by the string's own program (%p1 %d %i %? ...),
// and padding ($<5>) dropped, as terminals on a pseudo-terminal or a modern console
// need none. Pure code, so that every string can be expanded without the library.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tabscope {

// `cap` with the parameters `params` (p1, p2, ... in order) put in and its padding
// dropped. A malformed string gives what it gives up to the fault; missing parameters
// count as 0.
std::string expand_cap(std::string_view cap, std::initializer_list<int> params = {});

}  // namespace tabscope
