#include "screen/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace tabscope {

namespace {
bool on_screen(int row, int col) {
  return row >= 0 && row < kRows && col >= 0 && col < kCols;
}
}  // namespace

namespace {
// A blank screen as words of four blank cells (little-endian: the byte, then the
// attribute), which the compiler turns into a few wide stores instead of one for each
// cell.
constexpr uint64_t kFourBlanks = 0x0720072007200720;
static_assert(sizeof(CellGrid) % sizeof(uint64_t) == 0 && std::is_trivially_copyable_v<Cell>);
constexpr auto kBlankWords = [] {
  std::array<uint64_t, sizeof(CellGrid) / sizeof(uint64_t)> words{};
  words.fill(kFourBlanks);
  return words;
}();
// The cells' layout that this and fill()'s words rely on (a cell is trivially copyable).
static_assert(std::bit_cast<CellGrid>(kBlankWords) == CellGrid{}, "four blank cells a word");
}  // namespace

Screen::Screen(bool color_display)
    : color_display_(color_display), cells_(std::bit_cast<CellGrid>(kBlankWords)) {}

void Screen::set_cursor(Cursor c) {
  cursor_ = {std::clamp(c.row, 0, kRows - 1), std::clamp(c.col, 0, kCols - 1)};
}

uint8_t Screen::enhanced_attr() const {
  return pair_attribute(colors_.enhanced, !color_display_);
}

void Screen::set_cell(int row, int col, Cell c) {
  // Without this test column 80 would land in column 0 of the next row, as the cells lie row after
  // row.
  if (!on_screen(row, col)) return;
  cells_[row * kCols + col] = c;
}

void Screen::fill(int top, int left, int bottom, int right, Cell c) {
  // Clipped once, then each row's span at a time: every update clears whole screens.
  const int first = std::max(left, 0);
  const int last = std::min(right, kCols - 1);
  if (first > last) return;
  const int from = std::max(top, 0);
  const int to = std::min(bottom, kRows - 1);
  if (from > to) return;
  // The first row's span four cells a word, the others copied from it whole.
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  Cell* const span = &cells_[from * kCols + first];
  const uint64_t four = (c.ch | uint64_t{c.attr} << 8) * 0x0001000100010001;
  std::size_t k = 0;
  for (; k + 4 <= width; k += 4) std::memcpy(static_cast<void*>(span + k), &four, sizeof four);
  std::fill_n(span + k, width - k, c);
  if (width == kCols) {
    // Whole rows lie end to end: the filled part doubles until it covers them all.
    const auto total = static_cast<std::size_t>(to - from + 1) * kCols;
    for (std::size_t done = kCols; done < total; done *= 2) {
      std::memcpy(static_cast<void*>(span + done), span,
                  std::min(done, total - done) * sizeof(Cell));
    }
    return;
  }
  for (int r = from + 1; r <= to; ++r) {
    std::memcpy(&cells_[r * kCols + first], span, width * sizeof(Cell));
  }
}

void Screen::put_text(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 0 || row >= kRows || text.empty()) return;
  // Clipped once: the part of the text that lies on the row.
  const int64_t begin = std::max<int64_t>(col, 0);
  const int64_t end = std::min<int64_t>(int64_t{col} + static_cast<int64_t>(text.size()), kCols);
  if (begin >= end) return;
  const char* in = text.data() + (begin - col);
  Cell* out = &cells_[row * kCols + begin];
  const auto count = static_cast<std::size_t>(end - begin);
  // Four cells a word: the four bytes spread to every other byte, the attribute between.
  const uint64_t attrs = uint64_t{attr} * 0x0100010001000100;
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    uint32_t bytes = 0;
    std::memcpy(&bytes, in + k, sizeof bytes);
    uint64_t word = bytes;
    word = (word | word << 16) & 0x0000FFFF0000FFFF;
    word = (word | word << 8) & 0x00FF00FF00FF00FF;
    word |= attrs;
    std::memcpy(static_cast<void*>(out + k), &word, sizeof word);
  }
  for (; k < count; ++k) out[k] = Cell{static_cast<uint8_t>(in[k]), attr};
}

void Screen::say(int row, int col, std::string_view text) {
  put_text(row, col, text, standard_attr());
  // Five bytes at column 78 fill columns 78 and 79, and set_cursor brings the cursor back from 83
  // to 79.
  set_cursor({row, col + static_cast<int>(std::min<std::size_t>(text.size(), kCols))});
}

void Screen::clear() {
  fill(0, 0, kRows - 1, kCols - 1, Cell{' ', standard_attr()});
  cursor_ = {0, 0};
}

void Screen::clear_row(int row, int col) {
  fill(row, col, row, kCols - 1, Cell{' ', standard_attr()});
}

void Screen::clear_rest(int row, int col) {
  fill(row, col, kRows - 1, kCols - 1, Cell{' ', standard_attr()});
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame) {
  if (frame.size() < 8) return;
  const uint8_t a = standard_attr();
  auto ch = [&](std::size_t i) { return Cell{static_cast<uint8_t>(frame[i]), a}; };
  fill(top, left + 1, top, right - 1, ch(1));
  fill(bottom, left + 1, bottom, right - 1, ch(5));
  for (int r = top + 1; r < bottom; ++r) {
    set_cell(r, right, ch(3));
    set_cell(r, left, ch(7));
  }
  set_cell(top, left, ch(0));
  set_cell(top, right, ch(2));
  set_cell(bottom, right, ch(4));
  set_cell(bottom, left, ch(6));
  if (frame.size() >= 9) fill(top + 1, left + 1, bottom - 1, right - 1, ch(8));
}

void Screen::scroll_window(int top, int left, int bottom, int right, int lines, bool up,
                           uint8_t fill_attr) {
  const int height = bottom - top + 1;
  const Cell blank{' ', fill_attr};
  if (lines <= 0 || lines >= height) {
    fill(top, left, bottom, right, blank);
    return;
  }
  // Rows are copied starting at the edge they move towards, so each source is read before it is
  // overwritten. Moving rows 5 to 10 up by 2 copies 7 to 5 through 10 to 8, then blanks 9 and 10.
  for (int i = 0; i < height - lines; ++i) {
    const int dst = up ? top + i : bottom - i;
    const int src = up ? dst + lines : dst - lines;
    for (int c = left; c <= right; ++c) set_cell(dst, c, cell(src, c));
  }
  if (up) {
    fill(bottom - lines + 1, left, bottom, right, blank);
  } else {
    fill(top, left, top + lines - 1, right, blank);
  }
}

void Screen::restore(const Saved& saved) {
  // The colour settings are not part of Saved, so a colour set since the save stays current.
  cells_ = saved.cells;
  cursor_ = saved.cursor;
}

}  // namespace tabscope
