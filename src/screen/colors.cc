/*
 * Packs a colour pair into one attribute byte, background in the high four bits, from numbers if
 * either half has one, else from letters and signs.
 */
#include "screen/colors.h"

namespace tabscope {

namespace {

uint8_t half_bits_with_number(const ColorHalf& h) {
  uint8_t v = h.number < 0 ? 0 : static_cast<uint8_t>(h.number & 0x0F);
  return v | h.bits | (h.intense ? 8 : 0);
}

}  // namespace

uint8_t pair_attribute(const ColorPair& pair, bool monochrome) {
  const ColorHalf& f = pair.fg;
  const ColorHalf& b = pair.bg;
  // A number in one half makes both ignore I, U, X and *; 4/1 gives 0x14.
  if (f.number >= 0 || b.number >= 0) {
    return static_cast<uint8_t>(half_bits_with_number(b) * 16 + half_bits_with_number(f));
  }
  unsigned fg = f.bits | (f.intense ? 8 : 0);
  unsigned bg = b.bits | (b.intense ? 8 : 0);
  // I/N becomes 0x70; a background with colour bits keeps them.
  if ((f.inverse || b.inverse) && (bg & 7) == 0) bg = 7;
  unsigned attr = (bg * 16) % 256 + fg;
  if (f.blink || b.blink) attr |= 0x80;
  if (f.intense || b.intense) attr |= 0x08;
  if (monochrome && (f.underline || b.underline)) attr |= 0x01;
  // Comes last so that X overrides every other sign.
  if (f.blank || b.blank) attr = 0;
  return static_cast<uint8_t>(attr);
}

}  // namespace tabscope
