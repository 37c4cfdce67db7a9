#include "tty/output_engine.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"
#include "tty/cap_params.h"
#include "tty/glyphs.h"

namespace tabscope {

namespace {
constexpr uint8_t kBlankAttr = 0x07;
// Repeating a one-byte move costs its bytes each time; beyond a few the parameterized
// move is shorter on every terminal.
constexpr int kMostRepeats = 4;

// Each string without parameters with its padding dropped; the parameterized ones stay
// as they are, to be expanded with their parameters.
TerminalCaps without_padding(TerminalCaps c) {
  for (std::string* s :
       {&c.home, &c.cr,   &c.cud1,  &c.cuu1,  &c.cuf1, &c.cub1,  &c.clear, &c.el,    &c.sgr0,
        &c.bold, &c.smul, &c.rev,   &c.smso,  &c.op,   &c.smacs, &c.rmacs, &c.enacs, &c.smir,
        &c.rmir, &c.ich1, &c.smcup, &c.rmcup, &c.smkx, &c.rmkx,  &c.civis, &c.cnorm}) {
    *s = expand_cap(*s);
  }
  return c;
}

// What the line-drawing letters are sent as in the alternate set, from acsc's pairs.
std::map<char, char> acs_letters(const std::string& acsc) {
  std::map<char, char> letters;
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) letters[acsc[i]] = acsc[i + 1];
  return letters;
}

// The ASCII a line-drawing letter falls back to where the terminal has no such set.
char plain_line(char letter) {
  if (letter == 'q') return '-';
  if (letter == 'x') return '|';
  return '+';
}

bool same_pen(const CellStyle& a, const CellStyle& b) {
  return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.underline == b.underline &&
         a.reverse == b.reverse;
}

bool has_attributes(const CellStyle& s) {
  return s.bold || s.underline || s.reverse;
}

// "ESC [ digits and semicolons m" from `at` to the end of `s`.
bool plain_sgr(std::string_view s) {
  if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
  return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The first shortest of the non-empty candidates; empty when every one is. Views, not
// copies: a move weighs several candidates for every cell it skips.
std::string_view shortest(std::initializer_list<std::string_view> candidates) {
  std::string_view best;
  for (std::string_view c : candidates) {
    if (!c.empty() && (best.empty() || c.size() < best.size())) best = c;
  }
  return best;
}
}  // namespace

OutputEngine::OutputEngine(const TerminalCaps& caps, ColorMode mode, bool utf8,
                           bool (*fits)(char32_t))
    : caps_(without_padding(caps)), mode_(mode) {
  // The lowest attribute of each style, and the lowest byte of each one-byte glyph (the
  // others are code page 437's own, each drawn by one byte alone).
  // Sorted by style and then attribute, each group of one style starts with its lowest.
  std::array<std::pair<int, int>, 256> by_style;
  for (int a = 0; a < 256; ++a) {
    const CellStyle& st = style_[a] = style_for(static_cast<uint8_t>(a), mode);
    const int key = ((st.fg + 1) & 31) | ((st.bg + 1) & 31) << 5 | st.bold << 10 |
                    st.underline << 11 | st.reverse << 12 | st.blank << 13;
    by_style[a] = {key, a};
  }
  std::sort(by_style.begin(), by_style.end());
  int first = 0;
  for (std::size_t i = 0; i < by_style.size(); ++i) {
    if (i == 0 || by_style[i].first != by_style[i - 1].first) first = by_style[i].second;
    same_style_[by_style[i].second] = static_cast<uint8_t>(first);
  }
  const std::map<char, char> letters = acs_letters(caps_.acsc);
  std::array<int16_t, 512> first_glyph;
  first_glyph.fill(-1);
  for (int b = 0; b < 256; ++b) {
    const Glyph glyph = glyph_for(static_cast<uint8_t>(b), utf8, fits);
    if (glyph.line_drawing) {
      const char letter = static_cast<char>(glyph.ch);
      const auto found = letters.find(letter);
      glyph_acs_[b] = !caps_.smacs.empty() && found != letters.end();
      glyph_bytes_[b] = std::string(1, glyph_acs_[b] ? found->second : plain_line(letter));
    } else {
      glyph_bytes_[b] = utf8 ? utf8_encode(glyph.ch) : std::string(1, static_cast<char>(glyph.ch));
    }
    same_glyph_[b] = static_cast<uint8_t>(b);
    if (glyph_bytes_[b].size() == 1) {
      const int key = static_cast<unsigned char>(glyph_bytes_[b][0]) | glyph_acs_[b] << 8;
      if (first_glyph[key] < 0) first_glyph[key] = static_cast<int16_t>(b);
      same_glyph_[b] = static_cast<uint8_t>(first_glyph[key]);
    }
  }
  sgr0_ends_acs_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
}

std::string OutputEngine::start() {
  valid_ = false;
  pen_known_ = false;
  cursor_known_ = false;
  acs_ = Acs::kUnknown;
  return caps_.smcup + caps_.enacs + caps_.smkx;
}

std::string OutputEngine::finish() {
  std::string out = caps_.sgr0;
  if (acs_ != Acs::kOff && !sgr0_ends_acs_) out += caps_.rmacs;
  out += caps_.rmkx;
  // Without an alternate screen the last screen would stay, the shell's prompt inside it.
  out += caps_.smcup.empty() ? caps_.clear : caps_.rmcup;
  start();  // nothing is known of the terminal any more
  return out;
}

OutputEngine::Look OutputEngine::look_of(Cell cell) const {
  const uint8_t byte = style_[cell.attr].blank ? ' ' : cell.ch;
  return static_cast<Look>(same_glyph_[byte]) << 8 | same_style_[cell.attr];
}

// Whether erasing leaves cells that show `look`: a blank without attributes, in the
// terminal's own colours (monochrome) or where erasing takes the background colour.
bool OutputEngine::erasable(Look look) const {
  const CellStyle& s = style_[look & 0xFF];
  return (look >> 8) == same_glyph_[' '] && !has_attributes(s) &&
         (mode_ == ColorMode::kMono || caps_.bce);
}

std::string OutputEngine::update(const Frame& frame, WindowSize size) {
  out_.clear();
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      want_[row * kCols + col] = look_of(frame.cells[row * kCols + col]);
    }
  }
  if (!valid_ || size != size_) clear_all(frame, size);
  for (int row = 0; row < frame.rows; ++row) update_row(frame, row);
  move_to(frame.cursor.row, frame.cursor.col);
  return std::move(out_);
}

void OutputEngine::clear_all(const Frame& frame, WindowSize size) {
  size_ = size;
  valid_ = true;
  const Look blank = look_of({' ', kBlankAttr});
  // Cleared in the blank that most cells need; beyond the frame, black blanks.
  const bool covers = frame.rows == size.rows && frame.cols == size.cols;
  const Look fill = covers ? most_common_blank(frame) : blank;
  set_pen(static_cast<uint8_t>(fill & 0xFF), false);
  out_ += caps_.cnorm;  // whatever ran meanwhile may have hidden the cursor
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
    cursor_known_ = true;
    row_ = col_ = 0;
    outside_ = erasable(fill) ? fill : kUnknown;
  } else {
    cursor_known_ = false;
    outside_ = kUnknown;
  }
  shown_.fill(outside_);
}

// The erasable blank that most cells of the frame show (light grey on black if none).
OutputEngine::Look OutputEngine::most_common_blank(const Frame& frame) const {
  std::array<int, 256> count{};
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      const Look look = want_[row * kCols + col];
      if (erasable(look)) ++count[look & 0xFF];
    }
  }
  const auto most = std::max_element(count.begin(), count.end());
  if (*most == 0) return look_of({' ', kBlankAttr});
  return look_of({' ', static_cast<uint8_t>(most - count.begin())});
}

void OutputEngine::update_row(const Frame& frame, int row) {
  for (int col = 0; col < frame.cols;) {
    const int at = row * kCols + col;
    const Look want = want_[at];
    if (shown_[at] == want) {
      ++col;
      continue;
    }
    if (row == size_.rows - 1 && col == size_.cols - 1 && caps_.am && !caps_.xenl) {
      write_last_cell(frame, row, col);
      ++col;
      continue;
    }
    if (const int done = try_run(frame, row, col); done > 0) {
      col += done;
      continue;
    }
    skip_to(row, col);
    write_cell(row, col, frame.cells[at]);
    ++col;
  }
}

// A run of cells that look alike from (row, col), erased or repeated where that is
// shorter than writing the cells that changed; how many cells it took, 0 for none.
int OutputEngine::try_run(const Frame& frame, int row, int col) {
  const int first = row * kCols;
  const Look want = want_[first + col];
  int length = 0;
  int changed = 0;
  for (int c = col; c < frame.cols && want_[first + c] == want; ++c) {
    ++length;
    if (shown_[first + c] != want) ++changed;
  }
  if (changed < 4) return 0;
  const auto attr = static_cast<uint8_t>(want & 0xFF);
  const auto byte = static_cast<uint8_t>(want >> 8);
  std::string sequence;
  bool moves = false;  // the sequence moves the cursor past the run
  if (erasable(want)) {
    const bool to_end =
        col + length == frame.cols && (frame.cols == size_.cols || outside_ == want);
    if (to_end && !caps_.el.empty()) {
      sequence = caps_.el;
    } else if (!caps_.ech.empty()) {
      sequence = param_cap(kEch, length);
      // The cursor stays: the next cell needs a move of its own.
      if (sequence.size() + 6 >= static_cast<std::size_t>(changed)) sequence.clear();
    }
  }
  // REP ending in the last column wraps the character after it in some emulators.
  const std::string& glyph = glyph_bytes_[byte];
  if (sequence.empty() && !caps_.rep.empty() && glyph.size() == 1 &&
      static_cast<unsigned char>(glyph[0]) < 0x80 && col + length < size_.cols - 1) {
    sequence = expand_cap(caps_.rep, {glyph[0], length});
    moves = true;
  }
  if (sequence.empty() || sequence.size() >= static_cast<std::size_t>(changed)) return 0;
  skip_to(row, col);
  set_pen(attr, glyph_acs_[byte]);
  out_ += sequence;
  std::fill(shown_.begin() + first + col, shown_.begin() + first + col + length, want);
  if (moves) col_ += length;
  return length;
}

void OutputEngine::write_cell(int row, int col, Cell cell) {
  const Look look = look_of(cell);
  const auto byte = static_cast<uint8_t>(look >> 8);
  move_to(row, col);
  set_pen(static_cast<uint8_t>(look & 0xFF), glyph_acs_[byte]);
  out_ += glyph_bytes_[byte];
  shown_[row * kCols + col] = look;
  // In the last column the cursor waits to wrap, or has wrapped: unknown either way.
  if (++col_ >= size_.cols) cursor_known_ = false;
}

// The bottom-right cell where writing it would scroll the screen: written in the column
// before, then pushed into place by inserting that column's own cell in front of it.
// Without insert mode or ich it stays as it is.
void OutputEngine::write_last_cell(const Frame& frame, int row, int col) {
  std::string insert = caps_.ich1;
  if (insert.empty() && !caps_.ich.empty()) insert = expand_cap(caps_.ich, {1});
  if ((caps_.smir.empty() && insert.empty()) || col == 0) return;
  const int at = row * kCols + col;
  write_cell(row, col - 1, frame.cells[at]);
  move_to(row, col - 1);
  const Cell before = frame.cells[at - 1];
  if (!caps_.smir.empty()) {
    out_ += caps_.smir;
    write_cell(row, col - 1, before);
    out_ += caps_.rmir;
  } else {
    out_ += insert;
    write_cell(row, col - 1, before);
  }
  shown_[at] = look_of(frame.cells[at]);
  cursor_known_ = false;
}

// To (row, col), writing the cells between again where that is shorter than a move:
// cells that already show what they should, in the pen's style.
void OutputEngine::skip_to(int row, int col) {
  if (cursor_known_ && pen_known_ && row_ == row && col_ < col && col - col_ <= kMostRepeats) {
    std::string between;
    bool fits = true;
    for (int c = col_; c < col && fits; ++c) {
      const Look look = shown_[row * kCols + c];
      const auto byte = static_cast<uint8_t>(look >> 8);
      fits = look != kUnknown && same_pen(style_[look & 0xFF], pen_) &&
             glyph_acs_[byte] == (acs_ == Acs::kOn) && acs_ != Acs::kUnknown;
      between += glyph_bytes_[byte];
    }
    if (fits && between.size() <= cheapest_move(row, col).size()) {
      out_ += between;
      col_ = col;
      return;
    }
  }
  move_to(row, col);
}

void OutputEngine::move_to(int row, int col) {
  if (cursor_known_ && row_ == row && col_ == col) return;
  if (!caps_.msgr && pen_known_ && has_attributes(pen_)) reset_pen();
  out_ += cheapest_move(row, col);
  row_ = row;
  col_ = col;
  cursor_known_ = true;
}

// The expansion of parameterized string `which` for `a` (and `b`), made once: moves
// and erasures repeat from one update to the next.
const std::string& OutputEngine::param_cap(Param which, int a, int b) const {
  static const std::string kNone;
  static constexpr std::string TerminalCaps::*kStrings[kParams] = {
      &TerminalCaps::cup, &TerminalCaps::hpa, &TerminalCaps::vpa, &TerminalCaps::cud,
      &TerminalCaps::cuu, &TerminalCaps::cuf, &TerminalCaps::cub, &TerminalCaps::ech};
  const std::string* cap = &(caps_.*kStrings[which]);
  if (cap->empty() || a < 0 || b < 0 || b >= kCols || a > (which == kCup ? kRows - 1 : kCols)) {
    return kNone;
  }
  uint16_t& place = which == kCup ? cup_made_[a * kCols + b] : move_made_[which - 1][a];
  if (place == 0) {
    made_.push_back(which == kCup ? expand_cap(*cap, {a, b}) : expand_cap(*cap, {a}));
    place = static_cast<uint16_t>(made_.size());
  }
  return made_[place - 1];
}

std::string OutputEngine::cheapest_move(int row, int col) const {
  // The candidates are views of the expansions made (which stay where they are) and of
  // the strings below, which outlive them.
  std::string_view best = param_cap(kCup, row, col);
  if (row == 0 && col == 0 && !caps_.home.empty() && caps_.home.size() < best.size()) {
    best = caps_.home;
  }
  if (!cursor_known_) return std::string(best);
  const int down = row - row_;
  const int right = col - col_;
  std::string steps_down;
  std::string_view vertical;
  if (down != 0) {
    const int n = down > 0 ? down : -down;
    if (n <= kMostRepeats) steps_down = repeated(down > 0 ? caps_.cud1 : caps_.cuu1, n);
    vertical = shortest({param_cap(kVpa, row), param_cap(down > 0 ? kCud : kCuu, n), steps_down});
    if (vertical.empty()) return std::string(best);
  }
  std::string steps_right;
  std::string from_start;
  std::string_view horizontal;
  if (right != 0) {
    const int n = right > 0 ? right : -right;
    if (n <= kMostRepeats) steps_right = repeated(right > 0 ? caps_.cuf1 : caps_.cub1, n);
    if (!caps_.cr.empty()) {
      if (col == 0) {
        from_start = caps_.cr;
      } else if (!caps_.cuf.empty()) {
        from_start = caps_.cr + param_cap(kCuf, col);
      }
    }
    horizontal = shortest(
        {param_cap(kHpa, col), param_cap(right > 0 ? kCuf : kCub, n), steps_right, from_start});
    if (horizontal.empty()) return std::string(best);
  }
  if (vertical.size() + horizontal.size() >= best.size()) return std::string(best);
  std::string out;
  out.reserve(vertical.size() + horizontal.size());
  out += vertical;
  out += horizontal;
  return out;
}

// Colour `c` of `cap` (setaf or setab), expanded when first used.
const std::string& OutputEngine::color(std::array<std::string, 16>& known, const std::string& cap,
                                       int c) {
  if (known[c].empty()) known[c] = expand_cap(cap, {c});
  return known[c];
}

void OutputEngine::set_pen(uint8_t attr, bool acs) {
  const CellStyle& s = style_[attr];
  std::size_t open = std::string::npos;
  if (!pen_known_ || (pen_.bold && !s.bold) || (pen_.underline && !s.underline) ||
      (pen_.reverse && !s.reverse)) {
    append_sgr(caps_.sgr0, open);
    pen_ = CellStyle{};
    pen_known_ = true;
    if (sgr0_ends_acs_) acs_ = Acs::kOff;
  }
  if (s.bold && !pen_.bold) append_sgr(caps_.bold, open);
  if (s.underline && !pen_.underline) append_sgr(caps_.smul, open);
  if (s.reverse && !pen_.reverse) append_sgr(caps_.rev.empty() ? caps_.smso : caps_.rev, open);
  if (s.fg >= 0 && s.fg != pen_.fg) append_sgr(color(setaf_, caps_.setaf, s.fg), open);
  if (s.bg >= 0 && s.bg != pen_.bg) append_sgr(color(setab_, caps_.setab, s.bg), open);
  pen_ = s;
  pen_.blank = false;
  if (acs && acs_ != Acs::kOn) {
    out_ += caps_.smacs;
    acs_ = Acs::kOn;
  } else if (!acs && acs_ != Acs::kOff) {
    out_ += caps_.rmacs;
    acs_ = Acs::kOff;
  }
}

// Appends one attribute string; plain SGR sequences in a row go out as one, their
// parameters joined (`open`: where the last plain one begins, npos when there is none).
void OutputEngine::append_sgr(std::string_view sgr, std::size_t& open) {
  if (sgr.empty()) return;
  if (open != std::string::npos && plain_sgr(sgr)) {
    const std::string_view params = sgr.substr(2, sgr.size() - 3);
    out_.pop_back();  // the 'm'
    if (out_.size() == open + 2) out_ += '0';
    out_ += ';';
    out_ += params.empty() ? std::string_view("0") : params;
    out_ += 'm';
    return;
  }
  out_ += sgr;
  const std::size_t tail = sgr.rfind("\x1b[");
  open = tail != std::string_view::npos && plain_sgr(sgr.substr(tail))
             ? out_.size() - sgr.size() + tail
             : std::string::npos;
}

void OutputEngine::reset_pen() {
  out_ += caps_.sgr0;
  pen_ = CellStyle{};
  pen_known_ = true;
  if (sgr0_ends_acs_) acs_ = Acs::kOff;
}

}  // namespace tabscope
