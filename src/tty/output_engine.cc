#include "tty/output_engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/utf8.h"
#include "tty/cap_params.h"
#include "tty/glyphs.h"

namespace tabscope {

namespace {
// Repeating a one-byte move costs its bytes each time; beyond a few the parameterized
// move is shorter on every terminal.
constexpr int kMostRepeats = 4;
// What the move past a run erased by ech is reckoned to cost (a parameterized cursor
// forward, ESC [ n C): the erasure pays for it only when it saves more than that.
constexpr std::size_t kMoveAfterErase = 6;

// Each string without parameters with its padding dropped (a string without '$' or '%'
// is its own expansion); the parameterized ones stay as they are, to be expanded with
// their parameters.
void drop_padding(TerminalCaps& c) {
  for (std::string* s :
       {&c.home, &c.cr,   &c.cud1, &c.cuu1,  &c.cuf1,  &c.cub1,  &c.clear, &c.el,
        &c.sgr0, &c.bold, &c.smul, &c.rev,   &c.smso,  &c.smacs, &c.rmacs, &c.enacs,
        &c.smir, &c.rmir, &c.ich1, &c.smcup, &c.rmcup, &c.smkx,  &c.rmkx,  &c.cnorm}) {
    if (s->find_first_of("$%") != std::string::npos) *s = expand_cap(*s);
  }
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

// Whether `s` is "ESC [ digits and semicolons m", whole.
bool plain_sgr(std::string_view s) {
  if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
  return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}
}  // namespace

OutputEngine::OutputEngine(TerminalCaps caps, ColorMode mode, bool utf8, bool (*fits)(char32_t))
    : caps_(std::move(caps)), styles_(style_table(mode)) {
  drop_padding(caps_);
  make_erasing_table(mode);
  make_glyph_tables(utf8, fits);
  const std::string* strings[kParams] = {&caps_.cup, &caps_.hpa, &caps_.vpa, &caps_.cud,
                                         &caps_.cuu, &caps_.cuf, &caps_.cub, &caps_.ech};
  for (int p = 0; p < kParams; ++p) params_[p] = ParamCap(*strings[p]);
  out_.reserve(4096);  // a whole screen, mostly: the buffer is kept from one update to the next
  sgr0_ends_acs_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
}

// Which attributes erasing can leave blanks of: a plain style, on a terminal whose
// erasure takes the background colour (or without colours).
void OutputEngine::make_erasing_table(ColorMode mode) {
  for (int a = 0; a < 256; ++a) {
    erasing_style_[a] =
        !has_attributes(styles_.style[a]) && (mode == ColorMode::kMono || caps_.bce);
  }
}

// The bytes of each glyph, and the lowest byte of each one-byte glyph (the others are
// code page 437's own, each drawn by one byte alone).
void OutputEngine::make_glyph_tables(bool utf8, bool (*fits)(char32_t)) {
  std::array<char, 256> letters{};  // what each line-drawing letter is sent as, from acsc
  for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
    letters[static_cast<unsigned char>(caps_.acsc[i])] = caps_.acsc[i + 1];
  }
  std::array<int16_t, 512> first_glyph;
  first_glyph.fill(-1);
  for (int b = 0; b < 256; ++b) {
    const Glyph glyph = glyph_for(static_cast<uint8_t>(b), utf8, fits);
    GlyphBytes& out = glyph_bytes_[b];
    if (glyph.line_drawing) {
      const char letter = static_cast<char>(glyph.ch);
      const char sent = letters[static_cast<unsigned char>(letter)];
      glyph_acs_[b] = !caps_.smacs.empty() && sent != '\0';
      out.bytes[0] = glyph_acs_[b] ? sent : plain_line(letter);
      out.size = 1;
    } else if (!utf8 || glyph.ch < 0x80) {
      out.bytes[0] = static_cast<char>(glyph.ch);
      out.size = 1;
    } else if (glyph.ch < 0x800) {  // code page 437's glyphs take two bytes or three
      out.bytes = {static_cast<char>(0xC0 | glyph.ch >> 6),
                   static_cast<char>(0x80 | (glyph.ch & 0x3F))};
      out.size = 2;
    } else if (glyph.ch < 0xD800) {
      out.bytes = {static_cast<char>(0xE0 | glyph.ch >> 12),
                   static_cast<char>(0x80 | ((glyph.ch >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (glyph.ch & 0x3F))};
      out.size = 3;
    } else {
      const std::string encoded = utf8_encode(glyph.ch);
      out.size = static_cast<uint8_t>(encoded.copy(out.bytes.data(), out.bytes.size()));
    }
    same_glyph_[b] = static_cast<uint8_t>(b);
    if (out.size == 1) {
      const int key = static_cast<unsigned char>(out.bytes[0]) | glyph_acs_[b] << 8;
      if (first_glyph[key] < 0) first_glyph[key] = static_cast<int16_t>(b);
      same_glyph_[b] = static_cast<uint8_t>(first_glyph[key]);
    }
  }
}

void OutputEngine::forget() {
  valid_ = false;
  pen_known_ = false;
  pen_attr_ = kNoAttr;
  cursor_known_ = false;
  acs_ = Acs::kUnknown;
}

std::string OutputEngine::start() {
  forget();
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

std::string_view OutputEngine::update(const Frame& frame, WindowSize size) {
  out_.clear();
  work_out_looks(frame);
  if (!valid_ || size != size_) clear_all(frame, size);
  for (int row = 0; row < frame.rows; ++row) update_row(frame, row);
  move_to(frame.cursor.row, frame.cursor.col);
  return out_;
}

// What each cell of the frame is to show; only rows whose cells changed since they were
// last worked out, as most updates change a few rows.
void OutputEngine::work_out_looks(const Frame& frame) {
  if (frame.cols != want_cols_) want_rows_ = 0;
  const std::size_t row_bytes = static_cast<std::size_t>(frame.cols) * sizeof(Cell);
  for (int row = 0; row < frame.rows; ++row) {
    const int first = row * kCols;
    const Cell* cells = &frame.cells[first];
    if (row < want_rows_ && std::memcmp(cells, &want_cells_[first], row_bytes) == 0) continue;
    std::memcpy(&want_cells_[first], cells, row_bytes);
    for (int col = 0; col < frame.cols; ++col) want_[first + col] = look_of(cells[col]);
  }
  want_rows_ = std::max(want_rows_, frame.rows);
  want_cols_ = frame.cols;
}

void OutputEngine::clear_all(const Frame& frame, WindowSize size) {
  size_ = size;
  valid_ = true;
  // Cleared in the blank that most cells need; beyond the frame, the model's own blank.
  const bool covers = frame.rows == size.rows && frame.cols == size.cols;
  const Look fill = covers ? most_common_blank(frame) : look_of(Cell{});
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

// The erasable blank that most cells of the frame show, the lowest attribute of those
// most common (light grey on black if none).
OutputEngine::Look OutputEngine::most_common_blank(const Frame& frame) const {
  std::array<int, 256> count{};  // blanks by attribute, erasable or not
  const Look blank = same_glyph_[' '];
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      const Look look = want_[row * kCols + col];
      if ((look >> 8) == blank) ++count[look & 0xFF];
    }
  }
  int most = 0;
  for (int attr = 1; attr < 256; ++attr) {
    if (erasing_style_[attr] && (!erasing_style_[most] || count[attr] > count[most])) most = attr;
  }
  if (!erasing_style_[most] || count[most] == 0) return look_of(Cell{});
  return look_of({' ', static_cast<uint8_t>(most)});
}

void OutputEngine::update_row(const Frame& frame, int row) {
  const int first = row * kCols;
  // Most rows of most updates show what they should already.
  if (std::memcmp(&shown_[first], &want_[first], frame.cols * sizeof(Look)) == 0) return;
  // The column whose cell would scroll the screen if written straight, if any.
  const int scrolling = row == size_.rows - 1 && caps_.am && !caps_.xenl ? size_.cols - 1 : -1;
  for (int col = 0; col < frame.cols;) {
    const Look want = want_[first + col];
    if (shown_[first + col] == want) {
      ++col;
      continue;
    }
    if (col == scrolling) {
      write_last_cell(row, col);
      ++col;
      continue;
    }
    // A run needs four cells alike at least.
    const bool run = col + 3 < frame.cols && want_[first + col + 1] == want &&
                     want_[first + col + 2] == want && want_[first + col + 3] == want;
    if (const int done = run ? try_run(frame, row, col) : 0; done > 0) {
      col += done;
      continue;
    }
    if (!cursor_known_ || row_ != row || col_ != col) skip_to(row, col);
    write_cell(row, col, want);
    ++col;
  }
}

// A run of cells that look alike from (row, col), erased or repeated where that is
// shorter than writing the cells that changed; how many cells it took, 0 for none.
int OutputEngine::try_run(const Frame& frame, int row, int col) {
  const int first = row * kCols;
  const Look want = want_[first + col];
  const auto byte = static_cast<uint8_t>(want >> 8);
  const GlyphBytes& glyph = glyph_bytes_[byte];
  // Neither erased nor repeated whatever the run: not worth measuring.
  const bool repeatable =
      !caps_.rep.empty() && glyph.size == 1 && static_cast<unsigned char>(glyph.bytes[0]) < 0x80;
  if (!repeatable && !erasable(want)) return 0;
  int length = 0;
  int changed = 0;
  for (int c = col; c < frame.cols && want_[first + c] == want; ++c) {
    ++length;
    if (shown_[first + c] != want) ++changed;
  }
  if (changed < 4) return 0;
  const auto attr = static_cast<uint8_t>(want & 0xFF);
  // An erasure as a step (el, or ech by its length), or a repetition made.
  Step erase;
  std::string repeat;
  if (erasable(want)) {
    const bool to_end =
        col + length == frame.cols && (frame.cols == size_.cols || outside_ == want);
    if (to_end && !caps_.el.empty()) {
      erase = text_step(caps_.el, 1);
    } else {
      erase = param_step(kEch, length);
      // The cursor stays: the next cell needs a move of its own.
      if (erase.length + kMoveAfterErase >= static_cast<std::size_t>(changed)) erase = Step{};
    }
  }
  // REP ending in the last column wraps the character after it in some emulators.
  if (erase.length == 0 && repeatable && col + length < size_.cols - 1) {
    repeat = expand_cap(caps_.rep, {glyph.bytes[0], length});
  }
  const std::size_t size = erase.length > 0 ? erase.length : repeat.size();
  if (size == 0 || size >= static_cast<std::size_t>(changed)) return 0;
  skip_to(row, col);
  set_pen(attr, glyph_acs_[byte]);
  append(erase);
  out_ += repeat;
  std::fill(shown_.begin() + first + col, shown_.begin() + first + col + length, want);
  if (!repeat.empty()) col_ += length;  // the repetition moves the cursor past the run
  return length;
}

[[gnu::always_inline]] inline void OutputEngine::write_cell(int row, int col, Look look) {
  const auto byte = static_cast<uint8_t>(look >> 8);
  set_pen(static_cast<uint8_t>(look & 0xFF), glyph_acs_[byte]);
  const GlyphBytes& glyph = glyph_bytes_[byte];
  if (glyph.size == 1) {  // most are
    out_ += glyph.bytes[0];
  } else {
    out_ += glyph.view();
  }
  shown_[row * kCols + col] = look;
  // In the last column the cursor waits to wrap, or has wrapped: unknown either way.
  if (++col_ >= size_.cols) cursor_known_ = false;
}

// The bottom-right cell where writing it would scroll the screen: written in the column
// before, then pushed into place by inserting that column's own cell in front of it.
// Without insert mode or ich it stays as it is.
void OutputEngine::write_last_cell(int row, int col) {
  std::string insert = caps_.ich1;
  if (insert.empty() && !caps_.ich.empty()) insert = expand_cap(caps_.ich, {1});
  if ((caps_.smir.empty() && insert.empty()) || col == 0) return;
  const int at = row * kCols + col;
  move_to(row, col - 1);
  write_cell(row, col - 1, want_[at]);
  move_to(row, col - 1);
  if (!caps_.smir.empty()) {
    out_ += caps_.smir;
    write_cell(row, col - 1, want_[at - 1]);
    out_ += caps_.rmir;
  } else {
    out_ += insert;
    write_cell(row, col - 1, want_[at - 1]);
  }
  shown_[at] = want_[at];
  cursor_known_ = false;
}

// To (row, col), writing the cells between again where that is shorter than a move:
// cells that already show what they should, in the pen's style.
void OutputEngine::skip_to(int row, int col) {
  if (cursor_known_ && pen_known_ && row_ == row && col_ < col && col - col_ <= kMostRepeats) {
    if (const int between = rewrite_length(row, col); between >= 0) {
      const Move move = cheapest_move(row, col);
      if (static_cast<std::size_t>(between) > move.length()) {
        take(move, row, col);
        return;
      }
      for (int c = col_; c < col; ++c) out_ += glyph_bytes_[shown_[row * kCols + c] >> 8].view();
      col_ = col;
      return;
    }
  }
  move_to(row, col);
}

// The bytes that write the cells from the cursor to (row, col) again as they show, or -1
// when one of them is unknown or would need another pen.
int OutputEngine::rewrite_length(int row, int col) const {
  if (acs_ == Acs::kUnknown) return -1;
  int length = 0;
  for (int c = col_; c < col; ++c) {
    const Look look = shown_[row * kCols + c];
    const auto byte = static_cast<uint8_t>(look >> 8);
    if (look == kUnknown || !same_pen(styles_.style[look & 0xFF], pen_) ||
        glyph_acs_[byte] != (acs_ == Acs::kOn)) {
      return -1;
    }
    length += glyph_bytes_[byte].size;
  }
  return length;
}

void OutputEngine::take(const Move& move, int row, int col) {
  if (!caps_.msgr && pen_known_ && has_attributes(pen_)) reset_pen();
  append(move.first);
  append(move.second);
  row_ = row;
  col_ = col;
  cursor_known_ = true;
}

// Parameterized string `which` for `a` (and `b`) as a step; none (of length 0) where
// the terminal has no such string or the parameters are beyond the screen.
[[gnu::always_inline]] inline OutputEngine::Step OutputEngine::param_step(Param which, int a,
                                                                          int b) const {
  if (params_[which].empty() || a < 0 || b < 0 || b >= kCols ||
      a > (which == kCup ? kRows - 1 : kCols)) {
    return {};
  }
  Step step;
  step.param = which;
  step.a = a;
  step.b = b;
  step.length = params_[which].length(a, b);
  return step;
}

[[gnu::always_inline]] inline OutputEngine::Step OutputEngine::text_step(const std::string& text,
                                                                         int times) {
  Step step;
  step.text = &text;
  step.times = times;
  step.length = text.size() * static_cast<std::size_t>(times);
  return step;
}

void OutputEngine::append(const Step& step) {
  for (int i = 0; i < step.times; ++i) out_ += *step.text;
  if (step.param != kParams) params_[step.param].append_to(out_, step.a, step.b);
}

// The length of `which`'s expansion for `a` (and `b`), 0 where param_step has no step;
// each worked out once.
[[gnu::always_inline]] inline std::size_t OutputEngine::param_length(Param which, int a,
                                                                     int b) const {
  if (a < 0 || b < 0 || b >= kCols || a > (which == kCup ? kRows - 1 : kCols)) return 0;
  uint16_t& known = which == kCup ? cup_length_[a * kCols + b] : line_length_[which][a];
  if (known == 0) known = static_cast<uint16_t>(param_step(which, a, b).length + 1);
  return known - 1U;
}

// The shortest way from the cursor to (row, col), weighed by the lengths of its
// candidates; only the winner is ever expanded.
OutputEngine::Move OutputEngine::cheapest_move(int row, int col) const {
  Step best = param_step(kCup, row, col);
  if (row == 0 && col == 0 && !caps_.home.empty() && caps_.home.size() < best.length) {
    best = text_step(caps_.home, 1);
  }
  if (!cursor_known_) return {best, {}};
  const Step vertical = row != row_ ? vertical_move(row) : Step{};
  if (row != row_ && vertical.length == 0) return {best, {}};
  const Step horizontal = col != col_ ? horizontal_move(col) : Step{};
  if (col != col_ && horizontal.length == 0) return {best, {}};
  if (vertical.length + horizontal.length >= best.length) return {best, {}};
  return {vertical, horizontal};
}

namespace {
// Which of the candidates' lengths (0: none) is the first shortest; -1 when all are none.
template <std::size_t N>
int first_shortest(const std::size_t (&lengths)[N]) {
  int pick = -1;
  for (std::size_t i = 0; i < N; ++i) {
    if (lengths[i] > 0 && (pick < 0 || lengths[i] < lengths[pick])) pick = static_cast<int>(i);
  }
  return pick;
}
}  // namespace

// From the cursor's row to `row`, in its column: vpa, cud or cuu, or cud1 or cuu1 a few
// times, the first shortest; none (of length 0) when the terminal has none of them.
OutputEngine::Step OutputEngine::vertical_move(int row) const {
  const int down = row - row_;
  const int n = down > 0 ? down : -down;
  const Param by = down > 0 ? kCud : kCuu;
  const std::string& one = down > 0 ? caps_.cud1 : caps_.cuu1;
  const std::size_t lengths[3] = {param_length(kVpa, row), param_length(by, n),
                                  n <= kMostRepeats ? one.size() * n : 0};
  const int pick = first_shortest(lengths);
  if (pick == 0) return param_step(kVpa, row);
  if (pick == 1) return param_step(by, n);
  return pick == 2 ? text_step(one, n) : Step{};
}

// From the cursor's column to `col`, in its row: hpa, cuf or cub, cuf1 or cub1 a few
// times, or a carriage return and forward from the first column, the first shortest.
OutputEngine::Step OutputEngine::horizontal_move(int col) const {
  const int right = col - col_;
  const int n = right > 0 ? right : -right;
  const Param by = right > 0 ? kCuf : kCub;
  const std::string& one = right > 0 ? caps_.cuf1 : caps_.cub1;
  const bool from_start = !caps_.cr.empty() && (col == 0 || !caps_.cuf.empty());
  const std::size_t lengths[4] = {
      param_length(kHpa, col), param_length(by, n), n <= kMostRepeats ? one.size() * n : 0,
      from_start ? caps_.cr.size() + (col == 0 ? 0 : param_length(kCuf, col)) : 0};
  const int pick = first_shortest(lengths);
  if (pick == 0) return param_step(kHpa, col);
  if (pick == 1) return param_step(by, n);
  if (pick == 2) return text_step(one, n);
  if (pick < 0) return {};
  Step start = col == 0 ? Step{} : param_step(kCuf, col);
  start.text = &caps_.cr;
  start.times = 1;
  start.length += caps_.cr.size();
  return start;
}

// Colour `c` of `cap` (setaf or setab), expanded when first used.
const std::string& OutputEngine::color(std::array<std::string, 16>& known, const std::string& cap,
                                       int c) {
  if (known[c].empty()) known[c] = expand_cap(cap, {c});
  return known[c];
}

void OutputEngine::switch_pen(uint8_t attr, bool acs) {
  const CellStyle& s = styles_.style[attr];
  if (attr != pen_attr_ && (!pen_known_ || !same_pen(s, pen_))) change_pen(s);
  pen_attr_ = attr;
  if (acs && acs_ != Acs::kOn) {
    out_ += caps_.smacs;
    acs_ = Acs::kOn;
  } else if (!acs && acs_ != Acs::kOff) {
    out_ += caps_.rmacs;
    acs_ = Acs::kOff;
  }
}

// The attribute strings from the pen to `s`: sgr0 first where an attribute must go.
void OutputEngine::change_pen(const CellStyle& s) {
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
  pen_attr_ = kNoAttr;
  pen_known_ = true;
  if (sgr0_ends_acs_) acs_ = Acs::kOff;
}

}  // namespace tabscope
