// The screen's reading of colour strings and the attribute of every pair it yields.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "screen/colors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tabscope::ColorSettings once = tabscope::ColorSettings::start();
  tabscope::read_color_string(text, once);
  // Every group given replaces its entry whole, so reading a string twice changes
  // nothing the first reading did not.
  tabscope::ColorSettings twice = once;
  tabscope::read_color_string(text, twice);
  FUZZ_CHECK(once == twice);

  for (const tabscope::ColorPair& p : {once.standard, once.enhanced, once.unselected}) {
    const uint8_t colour = tabscope::pair_attribute(p, false);
    const uint8_t mono = tabscope::pair_attribute(p, true);
    // Monochrome may only add the underline bit.
    FUZZ_CHECK((mono & ~1u) == (colour & ~1u));
    if (p.fg.blank || p.bg.blank) FUZZ_CHECK(p.fg.number >= 0 || p.bg.number >= 0 || colour == 0);
  }
  const tabscope::ColorHalf half = tabscope::read_color_half(text);
  FUZZ_CHECK(half.number >= -1 && half.number <= 0xFFFF);
  return 0;
}
