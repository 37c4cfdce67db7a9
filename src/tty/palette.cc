/*
 * Builds, at compile time, one table of all 256 attributes' styles per colour mode, and hands them
 * out by reference.
 */
#include "tty/palette.h"

namespace tabscope {

namespace {
constexpr StyleTable make_table(ColorMode mode) {
  StyleTable t;
  for (int a = 0; a < 256; ++a) {
    t.style[a] = style_for(static_cast<uint8_t>(a), mode);
    t.blank[a] = t.style[a].blank;
    t.plain[a] = !t.style[a].bold && !t.style[a].underline && !t.style[a].reverse;
    t.first_alike[a] = static_cast<uint8_t>(a);
    // Scanning upward makes the first match the lowest: in kEight, 0x87 gets 0x07, since bit 7 is
    // dropped.
    for (int b = 0; b < a; ++b) {
      if (t.style[b] == t.style[a]) {
        t.first_alike[a] = t.first_alike[b];
        break;
      }
    }
  }
  return t;
}

// Must keep the order of ColorMode's enumerators, whose values index this array.
constexpr StyleTable kTables[] = {make_table(ColorMode::kSixteen), make_table(ColorMode::kEight),
                                  make_table(ColorMode::kMono)};
}  // namespace

const StyleTable& style_table(ColorMode mode) {
  return kTables[static_cast<int>(mode)];
}

}  // namespace tabscope
