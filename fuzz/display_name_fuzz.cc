// The display form of a file name: never longer than its room, and every byte one that
// code page 437 shows as a glyph of its own.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/text.h"
#include "fuzz_check.h"
#include "screen/display_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int room = static_cast<int8_t>(data[0]);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string shown = tabscope::display_name(name, room);
  if (room <= 0) {
    FUZZ_CHECK(shown.empty());
    return 0;
  }
  // One cell per character: a name that fits is shown whole, a longer one fills its
  // room exactly and keeps its extension after the '~' when there is room for both.
  const std::string full = tabscope::display_name(name, static_cast<int>(name.size()) + 1);
  FUZZ_CHECK(full.size() <= name.size());
  const auto cells = static_cast<std::size_t>(room);
  if (full.size() <= cells) {
    FUZZ_CHECK(shown == full);
  } else {
    FUZZ_CHECK(shown.size() == cells);
    FUZZ_CHECK(shown.find('~') != std::string::npos);
    const tabscope::NameParts parts = tabscope::split_extension(full);
    const std::string ext = parts.has_dot ? "." + std::string(parts.extension) : "";
    if (ext.size() + 1 < cells) {
      FUZZ_CHECK(shown.ends_with("~" + ext));
      FUZZ_CHECK(full.starts_with(shown.substr(0, cells - ext.size() - 1)));
    }
  }
  // Every byte is one whose glyph leads back to it: 00h, which shows as a blank, never.
  for (const char ch : shown) {
    const auto b = static_cast<uint8_t>(ch);
    FUZZ_CHECK(tabscope::unicode_to_cp437(tabscope::cp437_to_unicode(b)) == b);
  }
  return 0;
}
