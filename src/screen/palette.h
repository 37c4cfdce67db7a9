// How a PC text attribute looks on a terminal in each colour mode, and the colour pairs
// that the terminal needs for it, allocated as attributes appear.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tabscope {

enum class ColorMode {
  kSixteen,  // 16 or more colours: every attribute exactly, bit 7 as a bright background
  kEight,    // 8 colours: foreground intensity as bold, bit 7 dropped
  kMono,     // no colours: blank, reverse, underline, normal, intensity as bold
};

// The terminal's rendering of one attribute. Colours are terminal colour numbers; they
// are unused (-1) in monochrome.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blank = false;  // the glyph is not shown (foreground and background both black)
  bool operator==(const CellStyle&) const = default;
};

// The style of `attr` in `mode`: PC colour c becomes terminal colour ANSI[c & 7] + (c & 8).
CellStyle style_for(uint8_t attr, ColorMode mode);

// Colour pairs 1 .. limit-1 (pair 0 holds the terminal's default colours and is never
// used), but never more than the 256 that the 16 x 16 combinations can use, however many
// the terminal offers (65 536 on xterm-256color). A pair is defined when a
// foreground/background combination first appears; when every pair is taken, one that
// no cell shows any more is defined anew. The caller counts cells by acquire() and
// release().
class ColorPairs {
 public:
  // Defines pair `pair` as fg on bg on the terminal; false if the terminal refused.
  using Define = std::function<bool(int pair, int fg, int bg)>;

  ColorPairs(int limit, Define define);

  // How many pairs it hands out: limit-1, at most 256.
  int capacity() const { return static_cast<int>(slots_.size()) - 1; }

  // The pair for fg on bg (both 0-15), counted once more. When no pair can be had, the
  // closest pair in use (same background if possible) stands in.
  int acquire(int fg, int bg);
  // One cell no longer shows `pair`.
  void release(int pair);
  // Forgets every count (the whole screen is about to be drawn again); definitions stay.
  void release_all();

 private:
  struct Slot {
    int combo = -1;  // fg * 16 + bg, or -1 while undefined
    int users = 0;
  };
  int define_slot(int pair, int combo);
  int stand_in(int bg) const;

  Define define_;
  std::vector<Slot> slots_;  // indexed by pair number; slot 0 unused
  static constexpr int kCombinations = 16 * 16;
  std::array<int, kCombinations> pair_of_;  // combo -> pair, 0 when none
};

}  // namespace tabscope
