/*
 * Renders attributes as terminal styles and shares out a limited number of colour pairs by
 * counting their users. acquire turns two terminal colour numbers into a pair number and counts
 * one user, and release of that number takes one off. slots_ and pair_of_ mirror each other, and
 * after construction define_slot alone changes which combination a pair holds.
 */
#include "screen/palette.h"

#include <algorithm>

namespace tabscope {

namespace {
// PC colour bits (blue 1, green 2, red 4) in the terminal's order (red 1, green 2, blue 4).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle mono_style(uint8_t attr) {
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  CellStyle s;
  s.bold = (attr & 0x08) != 0;
  if (fg == 0 && bg == 0) {
    s.blank = true;
    s.bold = false;
  } else if (fg == 0 && bg == 7) {
    s.reverse = true;
  } else if (fg == 1) {
    s.underline = true;
  }
  return s;
}
}  // namespace

// Attribute 1Eh becomes foreground 11 on 4 with sixteen colours, and bold 3 on 4 with eight.
CellStyle style_for(uint8_t attr, ColorMode mode) {
  if (mode == ColorMode::kMono) return mono_style(attr);
  CellStyle s;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (mode == ColorMode::kSixteen) {
    s.fg = kAnsi[fg & 7] + (fg & 8);
    s.bg = kAnsi[bg] + ((attr & 0x80) ? 8 : 0);
  } else {
    s.fg = kAnsi[fg & 7];
    s.bg = kAnsi[bg];
    s.bold = (fg & 8) != 0;
  }
  return s;
}

ColorPairs::ColorPairs(int limit, Define define)
    : define_(std::move(define)), slots_(std::clamp(limit, 1, kCombinations + 1)) {
  pair_of_.fill(0);
}

int ColorPairs::acquire(int fg, int bg) {
  const int combo = (fg & 15) * 16 + (bg & 15);
  int pair = pair_of_[combo];
  if (pair == 0) {
    for (int p = 1; p < static_cast<int>(slots_.size()) && pair == 0; ++p) {
      if (slots_[p].combo < 0) pair = define_slot(p, combo);
    }
    // Idle pairs are redefined only when no undefined slot could be had, which keeps their colours
    // ready for a later acquire.
    for (int p = 1; p < static_cast<int>(slots_.size()) && pair == 0; ++p) {
      if (slots_[p].users == 0) pair = define_slot(p, combo);
    }
    if (pair == 0) pair = stand_in(bg & 15);
    if (pair == 0) return 0;
  }
  ++slots_[pair].users;
  return pair;
}

int ColorPairs::define_slot(int pair, int combo) {
  // The terminal is asked first, so a refusal leaves both tables as they were.
  if (!define_(pair, combo / 16, combo % 16)) return 0;
  Slot& slot = slots_[pair];
  // The slot's former combination must lose its entry, or acquire would hand out this pair for the
  // wrong colours.
  if (slot.combo >= 0) pair_of_[slot.combo] = 0;
  slot.combo = combo;
  pair_of_[combo] = pair;
  return pair;
}

int ColorPairs::stand_in(int bg) const {
  int any = 0;
  for (int p = 1; p < static_cast<int>(slots_.size()); ++p) {
    if (slots_[p].combo < 0) continue;
    if (slots_[p].combo % 16 == bg) return p;
    if (any == 0) any = p;
  }
  return any;
}

void ColorPairs::release(int pair) {
  if (pair > 0 && pair < static_cast<int>(slots_.size()) && slots_[pair].users > 0) {
    --slots_[pair].users;
  }
}

void ColorPairs::release_all() {
  for (Slot& slot : slots_) slot.users = 0;
}

}  // namespace tabscope
