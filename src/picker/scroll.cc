/*
 * Turns a colour string into five attribute slots, takes the second one as the background of the
 * blanked cells, and hands a checked window to the screen, which does the moving. Bad bounds or
 * directions are turned away before the colour is read. The line count is passed on unchecked, so
 * its handling rests with Screen.
 */
#include "picker/scroll.h"

#include "base/text.h"

namespace tabscope {

namespace {

bool next_is(std::string_view s, std::size_t i, char upper) {
  return i + 1 < s.size() && ascii_upper(s[i + 1]) == upper;
}

}  // namespace

std::array<uint8_t, 5> scroll_color_slots(std::string_view color) {
  std::array<uint8_t, 5> slots{};
  std::size_t slot = 0;
  for (std::size_t i = 0; i < color.size() && slot < slots.size(); ++i) {
    uint8_t& s = slots[slot];
    switch (const char c = color[i]) {
      case ' ':
      case '0':
        s = 0;
        break;
      case '1':
      case '2':
      case '3':
      case '5':
      case '6':
        s = static_cast<uint8_t>(c - '0');
        break;
      case '4':
      case 'R':
      case 'r':
        s = 4;
        break;
      case '7':
      case 'W':
      case 'w':
        s = 7;
        break;
      case 'B':
      case 'b':
        s = next_is(color, i, 'G') ? 3 : next_is(color, i, 'R') ? 5 : 1;
        // Skips the second letter of a pair; read by itself, the G of "BG" would overwrite 3 with
        // 2.
        if (s != 1) ++i;
        break;
      case 'G':
      case 'g':
        s = next_is(color, i, 'R') ? 6 : 2;
        if (s == 6) ++i;
        break;
      case '+':
        // Adds a bit to what the slot holds, so order counts: "W+" gives 15, but "+W" gives 7.
        s |= 0x08;
        break;
      case '*':
        s |= 0x80;
        break;
      case 'U':
        s |= 0x17;
        break;
      case ',':
      case '/':
        ++slot;
        break;
      default:
        break;
    }
  }
  return slots;
}

uint8_t scroll_fill_attr(std::string_view color) {
  // "W/B" gives 1 x 16 = 10h; a 'U' in slot 1 gives 17h x 16 = 170h, cut to 70h.
  return static_cast<uint8_t>((scroll_color_slots(color)[1] * 16) % 256);
}

void scroll(Screen& screen, int top, int left, int bottom, int right, int lines, int direction,
            std::string_view color) {
  const bool rows_ok = top >= 0 && top <= kRows - 2 && bottom > top && bottom <= kRows - 1;
  const bool cols_ok = left >= 0 && left <= kCols - 2 && right > left && right <= kCols - 1;
  if (!rows_ok || !cols_ok || (direction != 0 && direction != 1)) return;
  screen.scroll_window(top, left, bottom, right, lines, direction == 0, scroll_fill_attr(color));
}

}  // namespace tabscope
