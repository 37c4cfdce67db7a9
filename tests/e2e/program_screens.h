// The screens tabscope should show, built from its layout rules (the picker, the
// structure report with its pages, the summary line and the reply prompt), and their
// comparison with a terminal's screen glyph by glyph and attribute by attribute.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_terminal.h"

namespace tabscope::e2e {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// How the terminal shows attributes: in sixteen colours, in eight with bold for the
// intensity (TERM=xterm), or in monochrome (NO_COLOR).
enum class Look { kColor, kEight, kMono };

// The standard attribute of every colour variable, and the enhanced one of c_cyan (the
// colour of the reply field), for one display kind.
struct Scheme {
  Look look;
  int c_cyan;
  int c_cyan_enhanced;
  int r_cyan;
  int c_red;
  int c_magenta;
  int c_yellow;
  int c_white;
  int c_green;
};

inline constexpr Scheme kColorScheme = {Look::kColor, 0x0B, 0x30, 0x30, 0x0C,
                                        0x0D,         0x0E, 0x0F, 0x0A};
inline constexpr Scheme kEightColorScheme = {Look::kEight, 0x0B, 0x30, 0x30, 0x0C,
                                             0x0D,         0x0E, 0x0F, 0x0A};
inline constexpr Scheme kMonoScheme = {Look::kMono, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07};

struct ExpectedCell {
  char32_t glyph = U' ';
  int attr = 0x07;
};

// A whole 25 x 80 screen as it should look, with the cursor where it should stand (and
// visible).
class ExpectedScreen {
 public:
  // Every cell blank in `blank_attr`.
  explicit ExpectedScreen(int blank_attr);

  // Writes the UTF-8 `text` from (row, col) in `attr`.
  void put(int row, int col, std::string_view text, int attr);
  // Blanks rows row..24, columns col..79 in `attr`.
  void blank_rest(int row, int col, int attr);
  void set_cursor(int row, int col) { cursor_ = VTermPos{row, col}; }

  const ExpectedCell& at(int row, int col) const { return cells_[row][col]; }
  ExpectedCell& at(int row, int col) { return cells_[row][col]; }
  const std::optional<VTermPos>& cursor() const { return cursor_; }

 private:
  std::array<std::array<ExpectedCell, kScreenCols>, kScreenRows> cells_;
  std::optional<VTermPos> cursor_;
};

// `screen` as a terminal outside a UTF-8 locale shows it: double frame lines as the
// single ones of the same shape, other glyphs beyond ASCII as '?'.
ExpectedScreen without_utf8(const ExpectedScreen& screen);

// Whether `pty` shows `want` in the given look; on failure, the cells that differ.
::testing::AssertionResult shows(const PtyTerminal& pty, const ExpectedScreen& want, Look look);
// Waits until `pty` shows `want`, then says whether it does.
::testing::AssertionResult wait_for_screen(PtyTerminal& pty, const ExpectedScreen& want, Look look);

// The picker over `names` (in the order the directory gives them) with entry `first`
// (from 0) on the top list row and the bar on entry `bar`.
ExpectedScreen picker_screen(const Scheme& scheme, const std::vector<std::string>& names, int first,
                             int bar);

// The picker ending with `message` on row 21 in place of "Please wait...", before it
// lists anything.
ExpectedScreen picker_message_screen(const Scheme& scheme, const std::string& message);

// A field as its descriptor holds it: `dec` is byte 17 (the high byte of the length of a
// character field longer than 255 bytes).
struct ShownField {
  std::string name;
  char type;
  int len;
  int dec = 0;
};

// What one pass shows of a table.
struct ShownTable {
  std::string fname;  // as chosen in the picker
  std::vector<ShownField> fields;
  int64_t records = 0;
};

// The pages the listing of `fields` fields shows (1 for one page or none).
int pages_of(int fields);

// Page `page` (from 1) of the structure report of `table`. Every page but the last ends
// with the page prompt; the last one has the summary line and the reply prompt with an
// empty reply field (or `reply` in it).
ExpectedScreen structure_screen(const Scheme& scheme, const ShownTable& table, int page,
                                char reply = ' ');

}  // namespace tabscope::e2e
