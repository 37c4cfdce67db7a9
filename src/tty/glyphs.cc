#include "tty/glyphs.h"

#include <string_view>

#include "base/cp437.h"

namespace tabscope {

namespace {
constexpr uint8_t kFirstFrame = 0xB3;
constexpr uint8_t kLastFrame = 0xDA;
// The line-drawing letter for each frame glyph from 0xB3 to 0xDA: double and mixed lines
// fall back to the single line of the same shape.
constexpr std::string_view kFrameLetters = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(kFrameLetters.size() == kLastFrame - kFirstFrame + 1);
}  // namespace

Glyph glyph_for(uint8_t byte, bool utf8, bool (*fits)(char32_t)) {
  if (byte == 0x00) return {U' ', false};
  if (byte >= 0x20 && byte < 0x7F) return {byte, false};
  if (utf8) {
    const char32_t cp = cp437_to_unicode(byte);
    return {fits(cp) ? cp : U'?', false};
  }
  if (byte >= kFirstFrame && byte <= kLastFrame) {
    return {static_cast<char32_t>(kFrameLetters[byte - kFirstFrame]), true};
  }
  return {U'?', false};
}

}  // namespace tabscope
