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
    : caps_(std::move(caps)), utf8_(utf8), fits_(fits), styles_(style_table(mode)) {
  drop_padding(caps_);
  make_attr_table(mode);
  const std::string* strings[kParams] = {&caps_.cup, &caps_.hpa, &caps_.vpa, &caps_.cud, &caps_.cuu,
                                         &caps_.cuf, &caps_.cub, &caps_.ech, &caps_.rep};
  for (int p = 0; p < kParams; ++p) params_[p] = ParamCap(*strings[p]);
  sgr0_ = make_sgr(caps_.sgr0);
  bold_ = make_sgr(caps_.bold);
  smul_ = make_sgr(caps_.smul);
  rev_ = make_sgr(caps_.rev.empty() ? caps_.smso : caps_.rev);
  setaf_ready_ = ColorCap(caps_.setaf);
  setab_ready_ = ColorCap(caps_.setab);
  // A whole screen, mostly: the buffer is kept from one update to the next.
  out_size_ = 4096;
  out_.reset(new char[out_size_]);
  sgr0_ends_acs_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
  fewest_move_bytes_ = fewest_rightward_bytes();
}

// The fewest bytes a move to the right along the cursor's row can take, whatever its
// length; 0 where a move may take none (without a simple cup, cheapest_move may return
// an empty one).
std::size_t OutputEngine::fewest_rightward_bytes() const {
  const ParamCap& cup = params_[kCup];
  if (!cup.simple() || cup.empty()) return 0;
  const auto least = [](const ParamCap& cap) {
    return cap.empty() ? SIZE_MAX : cap.least_length();
  };
  std::size_t fewest = std::min({cup.least_length(), least(params_[kHpa]), least(params_[kCuf])});
  if (!caps_.cuf1.empty()) fewest = std::min(fewest, caps_.cuf1.size());
  if (!caps_.cr.empty() && !params_[kCuf].empty()) {
    fewest = std::min(fewest, caps_.cr.size() + params_[kCuf].least_length());
  }
  return fewest;
}

OutputEngine::Sgr OutputEngine::make_sgr(std::string text) {
  Sgr sgr;
  sgr.plain = plain_sgr(text);
  const std::size_t tail = text.rfind("\x1b[");
  if (tail != std::string::npos && plain_sgr(std::string_view(text).substr(tail))) {
    sgr.tail = tail;
  }
  sgr.text = std::move(text);
  sgr.made = true;
  return sgr;
}

// Each attribute's part of a look: the lowest attribute of its style, and whether
// erasing can leave blanks of it (a plain style, on a terminal whose erasure takes the
// background colour, or without colours). Each byte's part is worked out when a cell
// first shows it (glyph_look).
void OutputEngine::make_attr_table(ColorMode mode) {
  const Look erasing = mode == ColorMode::kMono || caps_.bce ? kErasingBit : 0;
  for (int a = 0; a < 256; ++a) {
    attr_look_[a] = styles_.first_alike[a] | (styles_.plain[a] ? erasing : 0);
  }
}

// Byte `b`'s part of a look, and what it is sent as: a glyph of one byte is known by that
// byte and the line-drawing set (all bytes that send it look alike), one of several bytes
// by `b`, as code page 437 draws each of those with one byte alone.
OutputEngine::Look OutputEngine::work_out_glyph(uint8_t b) const {
  GlyphBytes& out = glyph_bytes_[b];
  bool acs = false;
  // Printable ASCII is itself in every locale: only the others are asked about.
  const Glyph glyph =
      b >= 0x20 && b < 0x7F ? Glyph{static_cast<char32_t>(b), false} : glyph_for(b, utf8_, fits_);
  if (glyph.line_drawing) {
    const auto letter = static_cast<char>(glyph.ch);
    char sent = '\0';  // the letter's own in the entry's set, from acsc
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
      if (caps_.acsc[i] == letter) sent = caps_.acsc[i + 1];
    }
    acs = !caps_.smacs.empty() && sent != '\0';
    out.bytes[0] = acs ? sent : plain_line(letter);
    out.size = 1;
  } else if (!utf8_ || glyph.ch < 0x80) {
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
  Look look;
  if (out.size > 1) {
    look = kWideBit | static_cast<Look>(b) << kGlyphShift;
  } else {
    const auto sent = static_cast<Look>(static_cast<unsigned char>(out.bytes[0]));
    look = sent << kByteShift | sent << kGlyphShift | (acs ? kAcsBit : 0) |
           (sent == ' ' && !acs ? kBlankBit : 0);
  }
  glyph_look_[b] = look;
  return look;
}

void OutputEngine::forget() {
  valid_ = false;
  pen_known_ = false;
  set_pen_attr(kNoAttr);
  cursor_known_ = false;
  set_acs(Acs::kUnknown);
}

void OutputEngine::set_acs(Acs acs) {
  acs_ = acs;
  set_pen_attr(pen_attr_);
}

void OutputEngine::set_pen_attr(int attr) {
  pen_attr_ = attr;
  pen_key_ = attr == kNoAttr || acs_ == Acs::kUnknown
                 ? kNoPen
                 : static_cast<Look>(attr) | (acs_ == Acs::kOn ? kAcsBit : 0);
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

void OutputEngine::grow(std::size_t n) {
  const std::size_t at = used();
  const std::size_t size = std::max(out_size_ * 2, at + n);
  std::unique_ptr<char[]> bigger(new char[size]);
  std::memcpy(bigger.get(), out_.get(), at);
  out_ = std::move(bigger);
  out_size_ = size;
  at_ = out_.get() + at;
  end_ = out_.get() + out_size_;
}

std::string_view OutputEngine::update(const Frame& frame, WindowSize size) {
  at_ = out_.get();
  end_ = at_ + out_size_;
  const bool clearing = !valid_ || size != size_;
  // A terminal cleared whole is cleared in the blank most cells need: counted while the
  // looks are worked out, where every row is.
  Blanks blanks;
  const bool covers = frame.rows == size.rows && frame.cols == size.cols;
  const bool counted = work_out_looks(frame, clearing && covers ? &blanks : nullptr);
  if (clearing) {
    if (covers && !counted) count_blanks(frame, blanks);
    clear_all(size, covers ? most_common(blanks) : look_of(Cell{}));
  }
  for (int row = 0; row < frame.rows; ++row) update_row(frame, row);
  move_to(frame.cursor.row, frame.cursor.col);
  return {out_.get(), used()};
}

// The looks of a row's `cols` cells, and with `blanks` the erasable blanks among them
// counted. Cells come in runs: each look is worked out once a run, and a run goes on two
// cells at a time.
void OutputEngine::work_out_row(const Cell* cells, Look* want, int cols, Blanks* blanks) const {
  static_assert(sizeof(Cell) == 2);
  uint16_t last;
  std::memcpy(&last, cells, sizeof last);
  Look look = look_of(cells[0]);
  int run = 0;  // cells of `look` so far, for `blanks`
  const auto count = [&](Look counted, int cells_of_it) {
    if (blanks && erasable(counted)) blanks->add(counted & kAttrBits, cells_of_it);
  };
  int col = 0;
  for (; col + 2 <= cols; col += 2) {
    uint32_t two;
    std::memcpy(&two, cells + col, sizeof two);
    if (two == last * 0x10001U) {
      want[col] = want[col + 1] = look;
      run += 2;
      continue;
    }
    for (int c = col; c < col + 2; ++c) {
      uint16_t one;
      std::memcpy(&one, cells + c, sizeof one);
      if (one != last) {
        count(look, run);
        run = 0;
        last = one;
        look = look_of(cells[c]);
      }
      want[c] = look;
      ++run;
    }
  }
  count(look, run);
  if (col < cols) {
    want[col] = look_of(cells[col]);
    count(want[col], 1);
  }
}

// What each cell of the frame is to show; only the cells that changed since they were
// last worked out, as most updates change a few rows, and most rows keep most cells.
bool OutputEngine::work_out_looks(const Frame& frame, Blanks* blanks) {
  if (frame.cols != want_cols_) want_rows_ = 0;
  if (want_rows_ > 0) blanks = nullptr;  // not every row is worked out again
  const std::size_t row_bytes = static_cast<std::size_t>(frame.cols) * sizeof(Cell);
  for (int row = 0; row < frame.rows; ++row) {
    const int first = row * kCols;
    const Cell* cells = &frame.cells[first];
    uint16_t* known = &want_cells_[first];
    if (row >= want_rows_) {
      std::memcpy(known, cells, row_bytes);
      work_out_row(cells, &want_[first], frame.cols, blanks);
    } else if (std::memcmp(cells, known, row_bytes) != 0) {
      work_out_changes(cells, known, &want_[first], frame.cols);
    }
  }
  want_rows_ = std::max(want_rows_, frame.rows);
  want_cols_ = frame.cols;
  return blanks != nullptr;
}

// The looks of the cells of a row worked out before (from `known`) that changed since,
// four cells at a time, `known` brought up to date.
void OutputEngine::work_out_changes(const Cell* cells, uint16_t* known, Look* want,
                                    int cols) const {
  constexpr int kBlock = sizeof(uint64_t) / sizeof(Cell);
  int col = 0;
  for (; col + kBlock <= cols; col += kBlock) {
    uint64_t now, before;
    std::memcpy(&now, cells + col, sizeof now);
    std::memcpy(&before, known + col, sizeof before);
    if (now == before) continue;
    std::memcpy(known + col, &now, sizeof now);
    for (int c = col; c < col + kBlock; ++c) want[c] = look_of(cells[c]);
  }
  std::memcpy(known + col, cells + col, (cols - col) * sizeof(Cell));
  for (; col < cols; ++col) want[col] = look_of(cells[col]);
}

// The terminal cleared in `fill` (the blank most cells of a frame that covers it need;
// else the model's own blank, which the cells beyond the frame show).
void OutputEngine::clear_all(WindowSize size, Look fill) {
  size_ = size;
  valid_ = true;
  set_pen(static_cast<uint8_t>(fill & kAttrBits), false);
  put(caps_.cnorm);  // whatever ran meanwhile may have hidden the cursor
  if (!caps_.clear.empty()) {
    put(caps_.clear);
    cursor_known_ = true;
    row_ = col_ = 0;
    outside_ = erasable(fill) ? fill : kUnknown;
  } else {
    cursor_known_ = false;
    outside_ = kUnknown;
  }
  shown_.fill(outside_);
}

// The erasable blanks of the frame's cells, counted by attribute.
void OutputEngine::count_blanks(const Frame& frame, Blanks& blanks) const {
  for (int row = 0; row < frame.rows; ++row) {
    const Look* looks = &want_[row * kCols];
    for (int col = 0; col < frame.cols;) {
      const Look look = looks[col];
      const int from = col;
      // A run of one look, four cells at a time as two words.
      const uint64_t two = static_cast<uint64_t>(look) << 32 | look;
      for (++col; col + 4 <= frame.cols; col += 4) {
        uint64_t x0, x1;
        std::memcpy(&x0, looks + col, sizeof x0);
        std::memcpy(&x1, looks + col + 2, sizeof x1);
        if ((x0 ^ two) | (x1 ^ two)) break;
      }
      while (col < frame.cols && looks[col] == look) ++col;
      if (erasable(look)) blanks.add(look & kAttrBits, col - from);
    }
  }
}

// The erasable blank of the most cells counted, the lowest attribute of those most
// common (light grey on black if none).
OutputEngine::Look OutputEngine::most_common(const Blanks& blanks) const {
  int most = -1;
  for (int i = 0; i < blanks.kinds; ++i) {
    const int attr = blanks.seen[i];
    if (most < 0 || blanks.count[attr] > blanks.count[most] ||
        (blanks.count[attr] == blanks.count[most] && attr < most)) {
      most = attr;
    }
  }
  return look_of({' ', most < 0 ? Cell{}.attr : static_cast<uint8_t>(most)});
}

namespace {
// The first column from `col` to `end` where `a` and `b` differ, `end` if none: four
// cells at a time, as two words each.
[[gnu::always_inline]] inline int first_difference(const uint32_t* a, const uint32_t* b, int col,
                                                   int end) {
  // (Words, not arrays: an array would cost the stack's guard in every caller.)
  for (; col + 4 <= end; col += 4) {
    uint64_t x0, x1, y0, y1;
    std::memcpy(&x0, a + col, sizeof x0);
    std::memcpy(&x1, a + col + 2, sizeof x1);
    std::memcpy(&y0, b + col, sizeof y0);
    std::memcpy(&y1, b + col + 2, sizeof y1);
    if (((x0 ^ y0) | (x1 ^ y1)) != 0) break;
  }
  while (col < end && a[col] == b[col]) ++col;
  return col;
}
}  // namespace

void OutputEngine::update_row(const Frame& frame, int row) {
  const int first = row * kCols;
  const Look* want = &want_[first];
  Look* shown = &shown_[first];
  // Most rows of most updates show what they should already.
  if (std::memcmp(shown, want, frame.cols * sizeof(Look)) == 0) return;
  // The column whose cell would scroll the screen if written straight, if any.
  const int scrolling = row == size_.rows - 1 && caps_.am && !caps_.xenl ? size_.cols - 1 : -1;
  // Where the cells written straight stop: the cursor stays known before the terminal's
  // last column, and the frame's last cell may start nothing after it.
  const int streak_end =
      std::min({frame.cols - 1, size_.cols - 1, scrolling < 0 ? frame.cols : scrolling});
  for (int col = first_difference(shown, want, 0, frame.cols); col < frame.cols;
       col = first_difference(shown, want, col, frame.cols)) {
    const Look look = want[col];
    if (col == scrolling) {
      write_last_cell(row, col);
      ++col;
      continue;
    }
    // A run needs four cells alike at least.
    const bool run = col + 3 < frame.cols && want[col + 1] == look && want[col + 2] == look &&
                     want[col + 3] == look;
    if (const int done = run ? try_run(frame, row, col) : 0; done > 0) {
      col += done;
      continue;
    }
    if (!cursor_known_ || row_ != row || col_ != col) skip_to(row, col);
    write_cell(row, col, look);
    col = write_streak(row, col + 1, streak_end, frame.cols);
  }
}

// The cells from `col` that changed and go out as they are, the cursor standing there,
// the pen changed where they need it: none the first of a run of the row's `cols` that
// may be erased or repeated, none at `end` or beyond (the row's last column and the one
// that scrolls). Where they end.
int OutputEngine::write_streak(int row, int col, int end, int cols) {
  if (!cursor_known_ || row_ != row || col_ != col || col >= end) return col;
  const Look* want = &want_[row * kCols];
  Look* shown = &shown_[row * kCols];
  room(4 * static_cast<std::size_t>(end - col));
  // Locals: a byte stored through the buffer could be any member, to the compiler.
  char* at = at_;
  Look pen = pen_key_;
  for (; col < end; ++col) {
    const Look look = want[col];
    if (shown[col] == look) break;
    // The first of four alike may start a run (update_row's test, in the same order).
    if (want[col + 1] == look && col + 3 < cols && want[col + 2] == look && want[col + 3] == look &&
        may_run(look)) {
      break;
    }
    if ((look & (kAttrBits | kAcsBit)) != pen) {
      at_ = at;
      switch_pen(static_cast<uint8_t>(look & kAttrBits), (look & kAcsBit) != 0);
      room(4 * static_cast<std::size_t>(end - col));
      at = at_;
      pen = pen_key_;
    }
    at = put_glyph(at, look);
    shown[col] = look;
  }
  at_ = at;
  col_ = col;
  return col;
}

// The cells `shown` has from `from` to `to` written again at `at`, which has room for
// them; where they end.
char* OutputEngine::rewrite(char* at, const Look* shown, int from, int to) const {
  for (int c = from; c < to; ++c) at = put_glyph(at, shown[c]);
  return at;
}

// How many cells from `col` (before `end`) look as the one there does, and how many of
// those `shown` does not show yet: two cells at a time, as a word.
std::pair<int, int> OutputEngine::measure_run(const Look* want, const Look* shown, int col,
                                              int end) {
  const Look look = want[col];
  const uint64_t two = static_cast<uint64_t>(look) << 32 | look;
  int c = col;
  int changed = 0;
  for (; c + 2 <= end; c += 2) {
    uint64_t w, s;
    std::memcpy(&w, want + c, sizeof w);
    if (w != two) break;
    std::memcpy(&s, shown + c, sizeof s);
    if (s != two) changed += (shown[c] != look) + (shown[c + 1] != look);
  }
  for (; c < end && want[c] == look; ++c) changed += shown[c] != look;
  return {c - col, changed};
}

// A run of cells that look alike from (row, col), erased or repeated where that is
// shorter than writing the cells that changed; how many cells it took, 0 for none.
int OutputEngine::try_run(const Frame& frame, int row, int col) {
  const int first = row * kCols;
  const Look want = want_[first + col];
  const auto byte = static_cast<uint8_t>(want >> kByteShift);
  // Neither erased nor repeated whatever the run: not worth measuring.
  if (!may_run(want)) return 0;
  const bool repeatable = may_repeat(want);
  const auto [length, changed] = measure_run(&want_[first], &shown_[first], col, frame.cols);
  if (changed < 4) return 0;
  // An erasure (el, or ech by its length), or a repetition.
  enum { kNothing, kErase, kEraseBy, kRepeat } how = kNothing;
  std::size_t size = 0;
  if (erasable(want)) {
    const bool to_end =
        col + length == frame.cols && (frame.cols == size_.cols || outside_ == want);
    if (to_end && !caps_.el.empty()) {
      how = kErase;
      size = caps_.el.size();
    } else {
      size = param_length(kEch, length);
      how = kEraseBy;
      // The cursor stays: the next cell needs a move of its own.
      if (size + kMoveAfterErase >= static_cast<std::size_t>(changed)) size = 0;
    }
  }
  // REP ending in the last column wraps the character after it in some emulators.
  if (size == 0 && repeatable && col + length < size_.cols - 1) {
    how = kRepeat;
    size = params_[kRep].length(byte, length);
  }
  if (size == 0 || size >= static_cast<std::size_t>(changed)) return 0;
  skip_to(row, col);
  set_pen(static_cast<uint8_t>(want & kAttrBits), (want & kAcsBit) != 0);
  if (how == kErase) {
    put(caps_.el);
  } else if (how == kEraseBy) {
    put_param(kEch, length);
  } else {
    put_param(kRep, byte, length);
  }
  std::fill(shown_.begin() + first + col, shown_.begin() + first + col + length, want);
  if (how == kRepeat) col_ += length;  // the repetition moves the cursor past the run
  return length;
}

inline void OutputEngine::write_cell(int row, int col, Look look) {
  set_pen(static_cast<uint8_t>(look & kAttrBits), (look & kAcsBit) != 0);
  room(4);
  at_ = put_glyph(at_, look);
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
    put(caps_.smir);
    write_cell(row, col - 1, want_[at - 1]);
    put(caps_.rmir);
  } else {
    put(insert);
    write_cell(row, col - 1, want_[at - 1]);
  }
  shown_[at] = want_[at];
  cursor_known_ = false;
}

// To (row, col), writing the cells between again where that is shorter than a move:
// cells that already show what they should, in the pen's style.
void OutputEngine::skip_to(int row, int col) {
  if (cursor_known_ && pen_known_ && row_ == row && col_ < col && col - col_ <= kMostRepeats) {
    if (const int between = rewrite_length(row, col_, col); between >= 0) {
      // No move is shorter than the fewest bytes a move takes: not worth weighing.
      if (static_cast<std::size_t>(between) > fewest_move_bytes_) {
        const Move move = cheapest_move(row, col);
        if (static_cast<std::size_t>(between) > move.length) {
          take(move, row, col);
          return;
        }
      }
      room(kMostRepeats * 4);
      at_ = rewrite(at_, &shown_[row * kCols], col_, col);
      col_ = col;
      return;
    }
  }
  move_to(row, col);
}

// The bytes that write the cells of `row` from `from` to `to` again as they show, or -1
// when one of them is unknown or would need another pen.
int OutputEngine::rewrite_length(int row, int from, int to) const {
  if (acs_ == Acs::kUnknown) return -1;
  int length = 0;
  for (int c = from; c < to; ++c) {
    const Look look = shown_[row * kCols + c];
    // A cell of the pen's own attribute is in its style, as the pen is.
    if (look == kUnknown ||
        (static_cast<int>(look & kAttrBits) != pen_attr_ &&
         !same_pen(styles_.style[look & kAttrBits], pen_)) ||
        ((look & kAcsBit) != 0) != (acs_ == Acs::kOn)) {
      return -1;
    }
    length += look & kWideBit ? glyph_bytes_[glyph_of(look)].size : 1;
  }
  return length;
}

// One part of a move to `to` along a line, `by` cells on: the absolute string, the
// parameterized one forward or back, or the one-cell string forward or back `by` times.
[[gnu::always_inline]] inline void OutputEngine::put_axis(Way way, int to, int by,
                                                          const std::array<Param, 3>& params,
                                                          const std::string& one_forward,
                                                          const std::string& one_back) {
  const int n = by > 0 ? by : -by;
  if (way == Way::kVpa || way == Way::kHpa) {
    put_param(params[0], to);
  } else if (way == Way::kBy) {
    put_param(by > 0 ? params[1] : params[2], n);
  } else if (way == Way::kOnes) {
    put_times(by > 0 ? one_forward : one_back, n);
  }
}

void OutputEngine::take(const Move& move, int row, int col) {
  if (!caps_.msgr && pen_known_ && has_attributes(pen_)) reset_pen();
  switch (move.absolute) {
    case Way::kCup:
      put_param(kCup, row, col);
      break;
    case Way::kHome:
      put(caps_.home);
      break;
    default:
      break;
  }
  put_axis(move.vertical, row, row - row_, {kVpa, kCud, kCuu}, caps_.cud1, caps_.cuu1);
  if (move.horizontal == Way::kCr || move.horizontal == Way::kCrCuf) {
    put(caps_.cr);
    if (move.horizontal == Way::kCrCuf) put_param(kCuf, col);
  } else {
    put_axis(move.horizontal, col, col - col_, {kHpa, kCuf, kCub}, caps_.cuf1, caps_.cub1);
  }
  row_ = row;
  col_ = col;
  cursor_known_ = true;
}

// Whether `which`'s parameters are ones a move or an erasure of the screen can have.
[[gnu::always_inline]] inline bool in_range(int which_cup, int a, int b) {
  return a >= 0 && b >= 0 && b < kCols && a <= (which_cup ? kRows - 1 : kCols);
}

// Parameterized string `which` for `a` (and `b`) onto the output; nothing where the
// terminal has no such string or the parameters are beyond the screen.
void OutputEngine::put_param(Param which, int a, int b) {
  const ParamCap& cap = params_[which];
  if (cap.empty() || (which != kRep && !in_range(which == kCup, a, b))) return;
  if (cap.simple()) {
    room(ParamCap::kMostWritten);
    at_ = cap.write(at_, a, b);
  } else {
    std::string made;
    cap.append_to(made, a, b);
    put(made);
  }
}

void OutputEngine::put_times(const std::string& text, int times) {
  for (int i = 0; i < times; ++i) put(text);
}

// The length of `which`'s expansion for `a` (and `b`), 0 where there is none or the
// parameters are beyond the screen: a simple string's counted, another's expanded once
// and kept.
[[gnu::always_inline]] inline std::size_t OutputEngine::param_length(Param which, int a,
                                                                     int b) const {
  if (!in_range(which == kCup, a, b)) return 0;
  const ParamCap& cap = params_[which];
  if (__builtin_expect(cap.simple(), 1)) return cap.length(a, b);
  return cap.empty() ? 0 : general_length(which, a, b);
}

std::size_t OutputEngine::general_length(Param which, int a, int b) const {
  if (!lengths_) lengths_ = std::make_unique<Lengths>();
  uint16_t& known = which == kCup ? lengths_->cup[a * kCols + b] : lengths_->line[which][a];
  if (known == 0) known = static_cast<uint16_t>(params_[which].length(a, b) + 1);
  return known - 1U;
}

// The shortest way from the cursor to (row, col), weighed by the lengths of its
// candidates; only the winner is ever expanded.
OutputEngine::Move OutputEngine::cheapest_move(int row, int col) const {
  Move best;
  best.length = param_length(kCup, row, col);
  best.absolute = best.length > 0 ? Way::kCup : Way::kNone;
  if (row == 0 && col == 0 && !caps_.home.empty() && caps_.home.size() < best.length) {
    best.absolute = Way::kHome;
    best.length = caps_.home.size();
  }
  if (!cursor_known_) return best;
  Move relative;
  std::size_t vertical = 0, horizontal = 0;
  if (row != row_ && (vertical = vertical_move(row, relative)) == 0) return best;
  if (col != col_ && (horizontal = horizontal_move(col, relative)) == 0) return best;
  if (vertical + horizontal >= best.length) return best;
  relative.length = vertical + horizontal;
  return relative;
}

namespace {
// Whether candidate `length` (0: none) beats the shortest so far, `best` (0: none): the
// first shortest wins.
[[gnu::always_inline]] inline bool shorter(std::size_t length, std::size_t best) {
  return length - 1 < best - 1;  // 0 wraps to the largest: none beats nothing
}
}  // namespace

// Along a line to `to`, `by` cells on: the absolute string, the parameterized one
// forward or back, or the one-cell string forward or back a few times, the first
// shortest, as `way`; its length, 0 when the terminal has none of them.
[[gnu::always_inline]] inline std::size_t OutputEngine::line_move(
    int to, int by, const std::array<Param, 3>& params, const std::string& one_forward,
    const std::string& one_back, Way& way) const {
  const int n = by > 0 ? by : -by;
  std::size_t best = param_length(params[0], to);
  way = params[0] == kVpa ? Way::kVpa : Way::kHpa;
  if (const std::size_t step = param_length(by > 0 ? params[1] : params[2], n);
      shorter(step, best)) {
    best = step;
    way = Way::kBy;
  }
  const std::size_t ones = n <= kMostRepeats ? (by > 0 ? one_forward : one_back).size() * n : 0;
  if (shorter(ones, best)) {
    best = ones;
    way = Way::kOnes;
  }
  return best;
}

// From the cursor's row to `row`, in its column: vpa, cud or cuu, or cud1 or cuu1 a few
// times, as `move`'s vertical part; its length, 0 when the terminal has none of them.
std::size_t OutputEngine::vertical_move(int row, Move& move) const {
  return line_move(row, row - row_, {kVpa, kCud, kCuu}, caps_.cud1, caps_.cuu1, move.vertical);
}

// From the cursor's column to `col`, in its row: hpa, cuf or cub, cuf1 or cub1 a few
// times, or a carriage return and forward from the first column, the first shortest, as
// `move`'s horizontal part; its length, 0 when the terminal has none of them.
std::size_t OutputEngine::horizontal_move(int col, Move& move) const {
  // The rows of a screen repeat their columns: the same moves come again, row after row.
  KnownMove& known = known_moves_[(col_ * 7 + col) % known_moves_.size()];
  const auto key = static_cast<uint16_t>(col_ << 8 | col);
  if (known.key == key) {
    move.horizontal = known.way;
    return known.length;
  }
  std::size_t best =
      line_move(col, col - col_, {kHpa, kCuf, kCub}, caps_.cuf1, caps_.cub1, move.horizontal);
  if (!caps_.cr.empty() && (col == 0 || !caps_.cuf.empty())) {
    const std::size_t from_start = caps_.cr.size() + (col == 0 ? 0 : param_length(kCuf, col));
    if (shorter(from_start, best)) {
      best = from_start;
      move.horizontal = col == 0 ? Way::kCr : Way::kCrCuf;
    }
  }
  if (best <= UINT8_MAX) known = {key, move.horizontal, static_cast<uint8_t>(best)};
  return best;
}

// Colour `c` of `cap` (setaf or setab, as `ready` has it made ready), expanded when first
// used.
const OutputEngine::Sgr& OutputEngine::color(std::array<Sgr, 16>& known, const ColorCap& ready,
                                             const std::string& cap, int c) {
  if (!known[c].made) known[c] = make_sgr(ready.ready() ? ready.expand(c) : expand_cap(cap, {c}));
  return known[c];
}

void OutputEngine::switch_pen(uint8_t attr, bool acs) {
  const CellStyle& s = styles_.style[attr];
  if (attr != pen_attr_ && (!pen_known_ || !same_pen(s, pen_))) change_pen(s);
  if (acs && acs_ != Acs::kOn) {
    put(caps_.smacs);
    acs_ = Acs::kOn;
  } else if (!acs && acs_ != Acs::kOff) {
    put(caps_.rmacs);
    acs_ = Acs::kOff;
  }
  set_pen_attr(attr);
}

// The attribute strings from the pen to `s`: sgr0 first where an attribute must go.
void OutputEngine::change_pen(const CellStyle& s) {
  std::size_t open = std::string::npos;
  if (!pen_known_ || (pen_.bold && !s.bold) || (pen_.underline && !s.underline) ||
      (pen_.reverse && !s.reverse)) {
    append_sgr(sgr0_, open);
    pen_ = CellStyle{};
    pen_known_ = true;
    if (sgr0_ends_acs_) set_acs(Acs::kOff);
  }
  if (s.bold && !pen_.bold) append_sgr(bold_, open);
  if (s.underline && !pen_.underline) append_sgr(smul_, open);
  if (s.reverse && !pen_.reverse) append_sgr(rev_, open);
  if (s.fg >= 0 && s.fg != pen_.fg)
    append_sgr(color(setaf_, setaf_ready_, caps_.setaf, s.fg), open);
  if (s.bg >= 0 && s.bg != pen_.bg)
    append_sgr(color(setab_, setab_ready_, caps_.setab, s.bg), open);
  pen_ = s;
  pen_.blank = false;
}

// Appends one attribute string; plain SGR sequences in a row go out as one, their
// parameters joined (`open`: where the last plain one begins, npos when there is none).
void OutputEngine::append_sgr(const Sgr& sgr, std::size_t& open) {
  if (sgr.text.empty()) return;
  if (open != std::string::npos && sgr.plain) {
    const std::string_view params = std::string_view(sgr.text).substr(2, sgr.text.size() - 3);
    --at_;  // the 'm'
    if (used() == open + 2) put('0');
    put(';');
    put(params.empty() ? std::string_view("0") : params);
    put('m');
    return;
  }
  put(sgr.text);
  open = sgr.tail != std::string::npos ? used() - sgr.text.size() + sgr.tail : std::string::npos;
}

void OutputEngine::reset_pen() {
  put(caps_.sgr0);
  pen_ = CellStyle{};
  pen_known_ = true;
  if (sgr0_ends_acs_) acs_ = Acs::kOff;
  set_pen_attr(kNoAttr);
}

}  // namespace tabscope
