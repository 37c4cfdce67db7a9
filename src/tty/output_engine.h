// The output engine: keeps what the terminal shows and turns the next picture into the
// bytes that bring the terminal there, with the terminal's own capability strings: the
// cheapest cursor moves, attributes remembered from one update to the next, erasing and
// repeating where that is shorter and correct, UTF-8 glyphs or the terminal's line
// drawing. Pure code: it makes bytes and writes nothing, so any terminal type can be
// driven from a test.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "tty/palette.h"
#include "tty/terminfo.h"

namespace tabscope {

// What the terminal's top left is to show: `rows` x `cols` cells (at most 25 x 80) of
// the grid, row r and column c at cells[r * kCols + c], and where the cursor stands
// (inside them). The rest of the terminal is blank.
struct Frame {
  CellGrid cells{};
  int rows = kRows;
  int cols = kCols;
  Cursor cursor{};
};

// The terminal's size in rows and columns, as the terminal tells it.
struct WindowSize {
  int rows = 0;
  int cols = 0;
  bool operator==(const WindowSize&) const = default;
};

class OutputEngine {
 public:
  // `caps`: the terminal's entry; `mode`: how attributes look (tty/palette.h); `utf8`:
  // whether glyphs go out in UTF-8 (else the line-drawing set stands in for frames);
  // `fits`: whether a code point takes one column (glyphs that do not show as '?').
  OutputEngine(const TerminalCaps& caps, ColorMode mode, bool utf8, bool (*fits)(char32_t));

  // What takes the terminal to the program's modes: the alternate screen, the line
  // drawing set, the keypad's mode, the visible cursor. What it shows is unknown after.
  std::string start();
  // What puts the terminal back: attributes reset, the keypad's mode and the alternate
  // screen left, or, where there is none, the screen cleared.
  std::string finish();

  // The bytes that take the terminal from what it shows to `frame` on a terminal of
  // `size` (at least as large as the frame): only the cells that differ, unless the
  // size changed or the terminal was forgotten, when it is cleared and drawn whole.
  // The cost does not grow with the size beyond the frame's.
  std::string update(const Frame& frame, WindowSize size);
  // The terminal may show anything now (resized, resumed, an update lost on the way):
  // the next update clears it and draws everything.
  void forget() { valid_ = false; }

 private:
  using Look = uint32_t;  // what a cell shows: glyph and attributes, as a number
  static constexpr Look kUnknown = 0xFFFFFFFF;

  Look look_of(Cell cell) const;
  bool erasable(Look look) const;
  void clear_all(const Frame& frame, WindowSize size);
  Look most_common_blank(const Frame& frame) const;
  void update_row(const Frame& frame, int row);
  int try_run(const Frame& frame, int row, int col);
  void write_cell(int row, int col, Cell cell);
  void write_last_cell(const Frame& frame, int row, int col);
  void skip_to(int row, int col);
  void move_to(int row, int col);
  enum Param { kCup, kHpa, kVpa, kCud, kCuu, kCuf, kCub, kEch, kParams };
  const std::string& param_cap(Param which, int a, int b = 0) const;
  std::string cheapest_move(int row, int col) const;
  static const std::string& color(std::array<std::string, 16>& known, const std::string& cap,
                                  int c);
  void set_pen(uint8_t attr, bool acs);
  void append_sgr(std::string_view sgr, std::size_t& open);
  void reset_pen();

  // Strings without parameters, padding dropped, and the parameterized ones as they are.
  TerminalCaps caps_;
  ColorMode mode_;
  std::array<std::string, 256> glyph_bytes_;   // what each byte is sent as
  std::array<bool, 256> glyph_acs_{};          // ... in the line-drawing set
  std::array<uint8_t, 256> same_glyph_{};      // the lowest byte with the same glyph
  std::array<CellStyle, 256> style_{};         // how each attribute is drawn
  std::array<uint8_t, 256> same_style_{};      // the lowest attribute with the same style
  std::array<std::string, 16> setaf_, setab_;  // each colour, expanded when first used
  bool sgr0_ends_acs_ = false;                 // sgr0 leaves the line-drawing set too
  // The expansions made so far: cup by row and column, the others by their parameter,
  // each 1 + its place in made_ (0 when not made yet). A session makes a few dozen of
  // the thousands possible, so only those are strings; a deque keeps them in place.
  mutable std::array<uint16_t, kRows * kCols> cup_made_{};
  mutable std::array<std::array<uint16_t, kCols + 1>, kParams - 1> move_made_{};
  mutable std::deque<std::string> made_;

  // What the terminal shows.
  bool valid_ = false;
  WindowSize size_{};
  std::array<Look, kRows * kCols> shown_{};
  std::array<Look, kRows * kCols> want_{};  // what the frame of this update shows
  Look outside_ = kUnknown;                 // what the cells beyond the frame show
  bool cursor_known_ = false;
  int row_ = 0, col_ = 0;
  bool pen_known_ = false;
  CellStyle pen_{};
  enum class Acs { kOff, kOn, kUnknown } acs_ = Acs::kUnknown;
  std::string out_;
};

}  // namespace tabscope
