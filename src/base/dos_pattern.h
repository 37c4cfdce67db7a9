// File name patterns by the DOS rules, applied to the names of a Linux directory.
#pragma once

#include <string_view>

namespace tabscope {

// True when `name` (a bare file name, no directory) matches `pattern`. Both are split at
// their last dot into a name part and an extension part (no dot: an empty extension),
// and the parts are matched separately. Letters compare without regard to case; '?'
// matches any one character, or none at the end of a part; '*' matches the rest of its
// part, and whatever follows it in that part does not count. So "*.dbf" matches
// "Roads.Dbf" and "a.b.dbf" but not "dbf", "a.dbff" or "a.dbf.bak". Pure.
bool matches_dos_pattern(std::string_view pattern, std::string_view name);

}  // namespace tabscope
