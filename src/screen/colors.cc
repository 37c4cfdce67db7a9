/*
 * Turns colour strings into settings, and settings into attribute bytes. read_color_string walks
 * one string_view from left to right: each reader cuts its text off the front and stops at the
 * next comma, and next_group steps over that comma, so the groups must be read in their written
 * order. Letters are kept as bits and flags in a ColorHalf, and pair_attribute later weighs both
 * halves together.
 */
#include "screen/colors.h"

#include <cstddef>

#include "base/text.h"

namespace tabscope {

namespace {

// N has no case of its own: like an unknown letter it sets no bits but clears empty, so "N" means
// black while a blank half means not given.
ColorHalf letters(std::string_view s) {
  ColorHalf h;
  for (const char c : s) {
    if (c != ' ') h.empty = false;
    // Letters count in either case.
    switch (ascii_upper(c)) {
      case 'B':
        h.bits |= 1;
        break;
      case 'G':
        h.bits |= 2;
        break;
      case 'R':
        h.bits |= 4;
        break;
      case 'W':
        h.bits |= 7;
        break;
      case '+':
        h.intense = true;
        break;
      case '*':
        h.blink = true;
        break;
      case 'I':
        h.inverse = true;
        break;
      case 'U':
        h.underline = true;
        break;
      case 'X':
        h.blank = true;
        break;
      default:
        if (c >= '0' && c <= '9') {
          // Only the low four bits are ever used, so a long number cannot overflow.
          h.number = ((h.number < 0 ? 0 : h.number) * 10 + (c - '0')) & 0xFFFF;
        }
        break;
    }
  }
  return h;
}

// Splits off the text up to (not including) the first of `stops`, advancing `rest`.
std::string_view take_until(std::string_view& rest, std::string_view stops) {
  const std::size_t end = rest.find_first_of(stops);
  std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return part;
}

// Reads "fg[/bg]" and skips the rest of the group; leaves `rest` at the ',' or end.
ColorPair read_pair(std::string_view& rest) {
  ColorPair p;
  p.fg = letters(take_until(rest, ",/"));
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
    p.bg = letters(take_until(rest, ",/"));
  }
  // Drops a surplus part, such as the /G in "W/B/G", so that next_group finds a comma or the end.
  take_until(rest, ",");
  return p;
}

ColorHalf read_single(std::string_view& rest) {
  ColorHalf h = letters(take_until(rest, ",/"));
  take_until(rest, ",");
  return h;
}

bool next_group(std::string_view& rest) {
  if (rest.empty() || rest.front() != ',') return false;
  rest.remove_prefix(1);
  return true;
}

bool pair_empty(const ColorPair& p) {
  return p.fg.empty && p.bg.empty;
}

uint8_t half_bits_with_number(const ColorHalf& h) {
  uint8_t v = h.number < 0 ? 0 : static_cast<uint8_t>(h.number & 0x0F);
  return v | h.bits | (h.intense ? 8 : 0);
}

}  // namespace

ColorSettings ColorSettings::start() {
  ColorSettings s;
  s.standard = {read_color_half("W"), read_color_half("N")};
  s.enhanced = {read_color_half("I"), read_color_half("N")};
  s.border = read_color_half("N");
  s.background = read_color_half("N");
  s.unselected = s.enhanced;
  return s;
}

ColorHalf read_color_half(std::string_view text) {
  std::string_view rest = text;
  return letters(take_until(rest, ",/"));
}

void read_color_string(std::string_view text, ColorSettings& settings) {
  std::string_view rest = text;
  const ColorPair standard = read_pair(rest);
  ColorPair enhanced;
  ColorHalf border, background;
  if (next_group(rest)) enhanced = read_pair(rest);
  if (next_group(rest)) border = read_single(rest);
  if (next_group(rest)) background = read_single(rest);
  // Without a fifth group the unselected pair follows the enhanced one of the same string; a fifth
  // group that is blank replaces this copy and leaves the old setting.
  ColorPair unselected = enhanced;
  if (next_group(rest)) unselected = read_pair(rest);

  if (pair_empty(standard) && pair_empty(enhanced) && border.empty && background.empty &&
      pair_empty(unselected)) {
    settings = ColorSettings::start();
    return;
  }
  // A pair is replaced whole: "/B" counts as given and brings a black foreground with it.
  if (!pair_empty(standard)) settings.standard = standard;
  if (!pair_empty(enhanced)) settings.enhanced = enhanced;
  if (!border.empty) settings.border = border;
  if (!background.empty) settings.background = background;
  if (!pair_empty(unselected)) settings.unselected = unselected;
}

uint8_t pair_attribute(const ColorPair& pair, bool monochrome) {
  const ColorHalf& f = pair.fg;
  const ColorHalf& b = pair.bg;
  // A number in either half makes both be read as numbers, and blink, inverse, underline and blank
  // are then ignored: "7/1" gives 1 * 16 + 7 = 23 (17h).
  if (f.number >= 0 || b.number >= 0) {
    return static_cast<uint8_t>(half_bits_with_number(b) * 16 + half_bits_with_number(f));
  }
  unsigned fg = f.bits | (f.intense ? 8 : 0);
  unsigned bg = b.bits | (b.intense ? 8 : 0);
  // "I/N" has no colour bits, so the white background put in here makes it 70h.
  if ((f.inverse || b.inverse) && (bg & 7) == 0) bg = 7;
  unsigned attr = (bg * 16) % 256 + fg;
  if (f.blink || b.blink) attr |= 0x80;
  // A + on the background counts for both halves: "W/B+" has bg 9 and so 97h, which becomes 9Fh
  // here.
  if (f.intense || b.intense) attr |= 0x08;
  if (monochrome && (f.underline || b.underline)) attr |= 0x01;
  // Comes last so that X clears what the steps above set, blink included.
  if (f.blank || b.blank) attr = 0;
  return static_cast<uint8_t>(attr);
}

}  // namespace tabscope
