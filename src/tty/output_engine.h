// The output engine: keeps what the terminal shows and turns the next picture into the
// bytes that bring the terminal there, with the terminal's own capability strings: the
// cheapest cursor moves, attributes remembered from one update to the next, erasing and
// repeating where that is shorter and correct, UTF-8 glyphs or the terminal's line
// drawing. Pure code: it makes bytes and writes nothing, so any terminal type can be
// driven from a test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "tty/cap_params.h"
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
  OutputEngine(TerminalCaps caps, ColorMode mode, bool utf8, bool (*fits)(char32_t));
  // It keeps views of its own copy of the entry.
  OutputEngine(const OutputEngine&) = delete;
  OutputEngine& operator=(const OutputEngine&) = delete;

  // What takes the terminal to the program's modes: the alternate screen, the line
  // drawing set, the keypad's mode, the visible cursor. What it shows is unknown after.
  std::string start();
  // What puts the terminal back: attributes reset, the keypad's mode and the alternate
  // screen left, or, where there is none, the screen cleared.
  std::string finish();

  // The bytes that take the terminal from what it shows to `frame` on a terminal of
  // `size` (at least as large as the frame): only the cells that differ, unless the
  // size changed or the terminal was forgotten, when it is cleared and drawn whole.
  // The cost does not grow with the size beyond the frame's. The bytes are the engine's
  // own, valid until the next update: one buffer serves every update.
  std::string_view update(const Frame& frame, WindowSize size);
  // The terminal may show anything now (resized, resumed, an update lost on the way,
  // another program's colours and character set left set): the next update sets the
  // pen afresh, clears the terminal and draws everything.
  void forget();

 private:
  using Look = uint32_t;  // what a cell shows: glyph and attributes, as a number
  static constexpr Look kUnknown = 0xFFFFFFFF;
  enum Param { kCup, kHpa, kVpa, kCud, kCuu, kCuf, kCub, kEch, kParams };
  // One part of a move: `text` (a string without parameters) `times` times, then the
  // expansion of `param` (none when kParams) for `a` and `b`: `length` bytes in all.
  struct Step {
    const std::string* text = nullptr;
    int times = 0;
    Param param = kParams;
    int a = 0, b = 0;
    std::size_t length = 0;
  };
  // A move as one step or two (the vertical part first).
  struct Move {
    Step first, second;
    std::size_t length() const { return first.length + second.length; }
  };
  // What each byte is sent as: its UTF-8, a letter of the line-drawing set, or ASCII.
  struct GlyphBytes {
    std::array<char, 4> bytes{};
    uint8_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
  };

  void make_erasing_table(ColorMode mode);
  void make_glyph_tables(bool utf8, bool (*fits)(char32_t));
  // The steps each cell takes (always_inline) stay inline where the layer is built for
  // size: called apart, they cost a fifth of the instructions of an update.
  [[gnu::always_inline]] Look look_of(Cell cell) const {
    const uint8_t byte = styles_.blank[cell.attr] ? ' ' : cell.ch;
    return static_cast<Look>(same_glyph_[byte]) << 8 | styles_.first_alike[cell.attr];
  }
  [[gnu::always_inline]] bool erasable(Look look) const {
    return (look >> 8) == same_glyph_[' '] && erasing_style_[look & 0xFF];
  }
  void work_out_looks(const Frame& frame);
  void clear_all(const Frame& frame, WindowSize size);
  Look most_common_blank(const Frame& frame) const;
  void update_row(const Frame& frame, int row);
  int try_run(const Frame& frame, int row, int col);
  void write_cell(int row, int col, Look look);  // where the cursor stands
  void write_last_cell(int row, int col);
  void skip_to(int row, int col);
  int rewrite_length(int row, int col) const;
  [[gnu::always_inline]] void move_to(int row, int col) {
    if (!cursor_known_ || row_ != row || col_ != col) take(cheapest_move(row, col), row, col);
  }
  void take(const Move& move, int row, int col);
  Step param_step(Param which, int a, int b = 0) const;
  std::size_t param_length(Param which, int a, int b = 0) const;
  static Step text_step(const std::string& text, int times);
  void append(const Step& step);
  Move cheapest_move(int row, int col) const;
  Step vertical_move(int row) const;
  Step horizontal_move(int col) const;
  static const std::string& color(std::array<std::string, 16>& known, const std::string& cap,
                                  int c);
  // The pen to `attr`'s style and the line-drawing set in or out as `acs` says; most
  // cells keep both.
  [[gnu::always_inline]] void set_pen(uint8_t attr, bool acs) {
    if (attr != pen_attr_ || acs_ != (acs ? Acs::kOn : Acs::kOff)) switch_pen(attr, acs);
  }
  void switch_pen(uint8_t attr, bool acs);
  void change_pen(const CellStyle& s);
  void append_sgr(std::string_view sgr, std::size_t& open);
  void reset_pen();

  // Strings without parameters, padding dropped, and the parameterized ones as they are.
  TerminalCaps caps_;
  std::array<ParamCap, kParams> params_;       // the moves and ech, made ready
  std::array<GlyphBytes, 256> glyph_bytes_;    // what each byte is sent as
  std::array<bool, 256> glyph_acs_{};          // ... in the line-drawing set
  std::array<uint8_t, 256> same_glyph_{};      // the lowest byte with the same glyph
  const StyleTable& styles_;                   // how each attribute is drawn
  std::array<bool, 256> erasing_style_{};      // erasing leaves blanks of its style
  std::array<std::string, 16> setaf_, setab_;  // each colour, expanded when first used
  // The length of each move's expansion (plus one; 0 until first weighed): cup by row
  // and column, the others by their one parameter.
  mutable std::array<uint16_t, kRows * kCols> cup_length_{};
  mutable std::array<std::array<uint16_t, kCols + 1>, kParams> line_length_{};
  bool sgr0_ends_acs_ = false;  // sgr0 leaves the line-drawing set too

  // What the terminal shows.
  bool valid_ = false;
  WindowSize size_{};
  std::array<Look, kRows * kCols> shown_{};
  std::array<Look, kRows * kCols> want_{};  // what the frame of this update shows
  // The cells want_ was worked out from, row by row (their rows and columns): a row whose
  // cells are the same is not worked out again.
  CellGrid want_cells_{};
  int want_rows_ = 0, want_cols_ = 0;
  Look outside_ = kUnknown;  // what the cells beyond the frame show
  bool cursor_known_ = false;
  int row_ = 0, col_ = 0;
  bool pen_known_ = false;
  CellStyle pen_{};
  static constexpr int kNoAttr = -1;
  int pen_attr_ = kNoAttr;  // an attribute of the pen's style, given last (kNoAttr: none)
  enum class Acs { kOff, kOn, kUnknown } acs_ = Acs::kUnknown;
  std::string out_;
};

}  // namespace tabscope
