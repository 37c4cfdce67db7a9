// Colour strings ("BG+/N,N/BG") and the PC text attributes they stand for: reading a
// string into the five screen colour settings, and the attribute byte of a colour pair.
// Pure functions: no screen, no state of their own. The reading is constexpr, so that
// the program's own colour strings are read once, by the compiler.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace tabscope {

// What was read for one colour (one half of a pair): its letters, signs and number.
struct ColorHalf {
  bool empty = true;       // nothing but blanks was read
  int number = -1;         // decimal digits, or -1 when none were given
  uint8_t bits = 0;        // B 1, G 2, R 4 (W gives all three)
  bool intense = false;    // +
  bool blink = false;      // *
  bool inverse = false;    // I
  bool underline = false;  // U
  bool blank = false;      // X
  bool operator==(const ColorHalf&) const = default;
};

struct ColorPair {
  ColorHalf fg;
  ColorHalf bg;
  bool operator==(const ColorPair&) const = default;
};

namespace color_reading {

constexpr ColorHalf letters(std::string_view s) {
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
constexpr std::string_view take_until(std::string_view& rest, std::string_view stops) {
  const std::size_t end = rest.find_first_of(stops);
  std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return part;
}

// Reads "fg[/bg]" and skips the rest of the group; leaves `rest` at the ',' or end.
constexpr ColorPair read_pair(std::string_view& rest) {
  ColorPair p;
  p.fg = letters(take_until(rest, ",/"));
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
    p.bg = letters(take_until(rest, ",/"));
  }
  take_until(rest, ",");
  return p;
}

constexpr ColorHalf read_single(std::string_view& rest) {
  ColorHalf h = letters(take_until(rest, ",/"));
  take_until(rest, ",");
  return h;
}

constexpr bool next_group(std::string_view& rest) {
  if (rest.empty() || rest.front() != ',') return false;
  rest.remove_prefix(1);
  return true;
}

constexpr bool pair_empty(const ColorPair& p) {
  return p.fg.empty && p.bg.empty;
}

}  // namespace color_reading

// Reads one colour from `text` (up to the first ',' or '/'); never fails.
constexpr ColorHalf read_color_half(std::string_view text) {
  std::string_view rest = text;
  return color_reading::letters(color_reading::take_until(rest, ",/"));
}

namespace color_reading {

constexpr uint8_t half_bits_with_number(const ColorHalf& h) {
  const uint8_t v = h.number < 0 ? 0 : static_cast<uint8_t>(h.number & 0x0F);
  return static_cast<uint8_t>(v | h.bits | (h.intense ? 8 : 0));
}

}  // namespace color_reading

// The text attribute byte of a pair; `monochrome` lets U set bit 0.
constexpr uint8_t pair_attribute(const ColorPair& pair, bool monochrome) {
  using color_reading::half_bits_with_number;
  const ColorHalf& f = pair.fg;
  const ColorHalf& b = pair.bg;
  if (f.number >= 0 || b.number >= 0) {
    return static_cast<uint8_t>(half_bits_with_number(b) * 16 + half_bits_with_number(f));
  }
  const unsigned fg = f.bits | (f.intense ? 8 : 0);
  unsigned bg = b.bits | (b.intense ? 8 : 0);
  if ((f.inverse || b.inverse) && (bg & 7) == 0) bg = 7;
  unsigned attr = (bg * 16) % 256 + fg;
  if (f.blink || b.blink) attr |= 0x80;
  if (f.intense || b.intense) attr |= 0x08;
  if (monochrome && (f.underline || b.underline)) attr |= 0x01;
  if (f.blank || b.blank) attr = 0;
  return static_cast<uint8_t>(attr);
}

// The five screen colour settings, in the order a colour string gives them.
struct ColorSettings {
  ColorPair standard;
  ColorPair enhanced;
  ColorHalf border;
  ColorHalf background;
  ColorPair unselected;
  bool operator==(const ColorSettings&) const = default;

  // What the empty colour string gives: W/N, I/N, border N, background N, I/N.
  static constexpr ColorSettings start() {
    ColorSettings s;
    s.standard = {read_color_half("W"), read_color_half("N")};
    s.enhanced = {read_color_half("I"), read_color_half("N")};
    s.border = read_color_half("N");
    s.background = read_color_half("N");
    s.unselected = s.enhanced;
    return s;
  }
};

// The start values, read once by the compiler.
inline constexpr ColorSettings kStartColors = ColorSettings::start();

// A colour string and what making it current changes in the settings, read once (a
// constant string by the compiler). It keeps a view of its text: the caller keeps the
// text alive as long as this object.
class ColorString {
 public:
  // The empty string: making it current restores the start values.
  constexpr ColorString() : ColorString(std::string_view()) {}
  constexpr ColorString(std::string_view text);  // NOLINT: a colour string is its text
  constexpr ColorString(const char* text) : ColorString(std::string_view(text)) {}  // NOLINT

  // Applies it to `settings`: the groups given change their entries, the groups not
  // given (or blank) leave them; the empty or all-blank string restores the start values.
  constexpr void apply_to(ColorSettings& settings) const {
    if (given_ == 0) {
      settings = kStartColors;
      return;
    }
    if (given_ & kStandard) settings.standard = read_.standard;
    if (given_ & kEnhanced) settings.enhanced = read_.enhanced;
    if (given_ & kBorder) settings.border = read_.border;
    if (given_ & kBackground) settings.background = read_.background;
    if (given_ & kUnselected) settings.unselected = read_.unselected;
  }
  // The attribute byte of the standard colour once this string is current, where
  // `before` was the one until then (a string that gives no standard colour keeps it).
  constexpr uint8_t standard_attr_after(uint8_t before, bool monochrome) const {
    if (given_ == 0) return pair_attribute(kStartColors.standard, monochrome);
    return (given_ & kStandard) ? standard_attr_[monochrome ? 1 : 0] : before;
  }
  constexpr std::string_view text() const { return text_; }
  bool operator==(const ColorString&) const = default;

 private:
  enum Group : uint8_t {
    kStandard = 1,
    kEnhanced = 2,
    kBorder = 4,
    kBackground = 8,
    kUnselected = 16
  };
  std::string_view text_;
  ColorSettings read_{};  // the groups given, the others as read (blank)
  uint8_t given_ = 0;     // no group given: the string restores the start values
  // The standard pair's attribute byte on a colour and on a monochrome display, worked
  // out with the rest, so that drawing never works it out again.
  uint8_t standard_attr_[2] = {};
};

constexpr ColorString::ColorString(std::string_view text) : text_(text) {
  using namespace color_reading;
  std::string_view rest = text;
  read_.standard = read_pair(rest);
  if (next_group(rest)) read_.enhanced = read_pair(rest);
  if (next_group(rest)) read_.border = read_single(rest);
  if (next_group(rest)) read_.background = read_single(rest);
  read_.unselected = read_.enhanced;
  if (next_group(rest)) read_.unselected = read_pair(rest);
  given_ = (pair_empty(read_.standard) ? 0 : kStandard) |
           (pair_empty(read_.enhanced) ? 0 : kEnhanced) | (read_.border.empty ? 0 : kBorder) |
           (read_.background.empty ? 0 : kBackground) |
           (pair_empty(read_.unselected) ? 0 : kUnselected);
  standard_attr_[0] = pair_attribute(read_.standard, false);
  standard_attr_[1] = pair_attribute(read_.standard, true);
}

// Applies a colour string to `settings` (see ColorString::apply_to).
inline void read_color_string(std::string_view text, ColorSettings& settings) {
  ColorString(text).apply_to(settings);
}

}  // namespace tabscope
