// The text screen as a plain model: 25 x 80 cells of a code page 437 byte and a PC
// attribute, a cursor and the five colour settings, with the drawing services the
// procedures use. Drawing changes the cells only; a backend shows them on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/colors.h"

namespace tabscope {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
// The bottom row (`bot`): the page wait, the summary line and the reply prompt.
inline constexpr int kBot = 24;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Cursor {
  int row = 0;
  int col = 0;
  bool operator==(const Cursor&) const = default;
};

using CellGrid = std::array<Cell, kRows * kCols>;

class Screen {
 public:
  // `color_display` is what iscolor() answers; a monochrome display lets U underline.
  explicit Screen(bool color_display = true);

  bool iscolor() const { return color_display_; }
  const Cell& cell(int row, int col) const { return cells_[row * kCols + col]; }
  const CellGrid& cells() const { return cells_; }
  Cursor cursor() const { return cursor_; }
  void set_cursor(Cursor c);

  const ColorSettings& colors() const { return colors_; }
  uint8_t standard_attr() const { return standard_attr_; }
  uint8_t enhanced_attr() const;

  // Writes the bytes from (row, col) in the standard colour, cut at the screen's right
  // edge; the cursor ends right after the text (at most column 79).
  void say(int row, int col, std::string_view text);
  // Writes the bytes from (row, col) in `attr`, without touching the cursor.
  void put_text(int row, int col, std::string_view text, uint8_t attr);
  // Blanks the whole screen in the standard colour; cursor to (0, 0).
  void clear();
  // Blanks (row, col) to the end of the row, in the standard colour.
  void clear_row(int row, int col);
  // Blanks rows row..24, columns col..79, in the standard colour.
  void clear_rest(int row, int col);
  // Corners and edges from the first eight bytes of `frame` (top-left, top, top-right,
  // right, bottom-right, bottom, bottom-left, left); the ninth, if given, fills.
  void box(int top, int left, int bottom, int right, std::string_view frame);
  // Makes a colour string current (see ColorString::apply_to).
  void set_color(const ColorString& color) {
    standard_attr_ = color.standard_attr_after(standard_attr_, !color_display_);
    color.apply_to(colors_);
  }

  // Moves the lines of the window [top..bottom] x [left..right] up (or down) by `lines`
  // and blanks the freed lines in `fill`; 0 or more lines than the window holds blank it
  // all. The window must lie on the screen; cursor and colours do not change.
  void scroll_window(int top, int left, int bottom, int right, int lines, bool up, uint8_t fill);

  struct Saved {
    CellGrid cells;
    Cursor cursor;
  };
  Saved save() const { return {cells_, cursor_}; }
  void restore(const Saved& saved);

 private:
  void set_cell(int row, int col, Cell c);
  void fill(int top, int left, int bottom, int right, Cell c);

  bool color_display_;
  CellGrid cells_;
  Cursor cursor_{};
  ColorSettings colors_ = kStartColors;
  // The attribute of colors_.standard, which every drawing call writes in, kept with it.
  uint8_t standard_attr_ = pair_attribute(kStartColors.standard, !color_display_);
};

// Saves the screen and cursor on construction and restores them when it goes out of
// scope, on every way out of the procedure that holds it.
class ScreenGuard {
 public:
  explicit ScreenGuard(Screen& screen) : screen_(screen), saved_(screen.save()) {}
  ~ScreenGuard() { screen_.restore(saved_); }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  Screen& screen_;
  Screen::Saved saved_;
};

}  // namespace tabscope
