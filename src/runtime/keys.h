// Key codes as the procedures compare them: characters give their own code, the listed
// keys the codes below, and every other special key a code of 256 or more so that it is
// never taken for a character or a listed key.
#pragma once

namespace tabscope {

inline constexpr int kKeyUp = 5;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyDown = 24;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyRubout = 127;

inline constexpr int kKeyLeft = 256;
inline constexpr int kKeyRight = 257;
inline constexpr int kKeyPageUp = 258;
inline constexpr int kKeyPageDown = 259;
inline constexpr int kKeyHome = 260;
inline constexpr int kKeyEnd = 261;
inline constexpr int kKeyInsert = 262;
inline constexpr int kKeyDelete = 263;
inline constexpr int kKeyFunction = 264;  // F1 is kKeyFunction + 1, ...
inline constexpr int kKeyOther = 511;     // any special key without a code of its own

}  // namespace tabscope
