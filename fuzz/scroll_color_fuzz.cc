// The window scroll's own reading of a colour string, and a scroll of a fuzzed window
// in that colour: cells outside the window, the cursor and the colours never change.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "picker/scroll.h"
#include "screen/screen.h"

namespace {

// A screen whose every cell differs, so any stray write shows.
tabscope::Screen patterned_screen() {
  tabscope::Screen screen;
  for (int r = 0; r < tabscope::kRows; ++r) {
    for (int c = 0; c < tabscope::kCols; ++c) {
      const char ch = static_cast<char>('!' + (r * tabscope::kCols + c) % 90);
      screen.put_text(r, c, std::string_view(&ch, 1), static_cast<uint8_t>(r * 7 + c));
    }
  }
  screen.set_cursor({3, 4});
  return screen;
}

int signed_byte(uint8_t b) {
  return static_cast<int8_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const int top = signed_byte(data[0]) % 30, left = signed_byte(data[1]) % 90;
  const int bottom = signed_byte(data[2]) % 30, right = signed_byte(data[3]) % 90;
  const int lines = signed_byte(data[4]), direction = data[5] % 3;
  const std::string_view color(reinterpret_cast<const char*>(data + 6), size - 6);

  const std::array<uint8_t, 5> slots = tabscope::scroll_color_slots(color);
  FUZZ_CHECK(tabscope::scroll_fill_attr(color) == static_cast<uint8_t>(slots[1] << 4));

  tabscope::Screen screen = patterned_screen();
  const tabscope::Screen before = screen;
  tabscope::scroll(screen, top, left, bottom, right, lines, direction, color);
  FUZZ_CHECK(screen.cursor() == before.cursor());
  FUZZ_CHECK(screen.colors() == before.colors());
  for (int r = 0; r < tabscope::kRows; ++r) {
    for (int c = 0; c < tabscope::kCols; ++c) {
      const bool inside = r >= top && r <= bottom && c >= left && c <= right;
      if (!inside) FUZZ_CHECK(screen.cell(r, c) == before.cell(r, c));
    }
  }
  return 0;
}
