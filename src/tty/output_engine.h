// The output engine: keeps what the terminal shows and turns the next picture into the
// bytes that bring the terminal there, with the terminal's own capability strings: the
// cheapest cursor moves, attributes remembered from one update to the next, erasing and
// repeating where that is shorter and correct, UTF-8 glyphs or the terminal's line
// drawing. Pure code: it makes bytes and writes nothing, so any terminal type can be
// driven from a test.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
  // What a cell shows, as a number: its glyph (the byte it is sent as, or for a glyph of
  // several bytes the cell's byte) and the lowest attribute of its style (two cells that
  // look alike have the same), and beside them what follows from those two alone, so that the diff
  // asks one table nothing more: whether the glyph is in the line-drawing set, takes more than one
  // byte, is the blank's, whether erasing leaves the style, and the one byte the glyph is sent as.
  using Look = uint32_t;
  static constexpr Look kAttrBits = 0xFF;
  static constexpr int kGlyphShift = 8;
  static constexpr Look kAcsBit = 1U << 16;
  static constexpr Look kWideBit = 1U << 17;
  static constexpr Look kBlankBit = 1U << 18;
  static constexpr Look kErasingBit = 1U << 19;
  static constexpr int kByteShift = 24;
  // No look has bits 20 to 23: neither value below is one.
  static constexpr Look kUnknown = 0xFFFFFFFF;
  static constexpr Look kNoPen = 0xFFFFFFFF;
  static constexpr Look kNoGlyph = 0;      // no glyph's part: each has its byte or kWideBit
  enum class Acs { kOff, kOn, kUnknown };  // the line-drawing set in or out
  enum Param { kCup, kHpa, kVpa, kCud, kCuu, kCuf, kCub, kEch, kRep, kParams };
  // How a move goes: `vertical` then `horizontal` (or `absolute` alone), `length` bytes.
  enum class Way : uint8_t { kNone, kCup, kHome, kVpa, kBy, kOnes, kHpa, kCr, kCrCuf };
  struct Move {
    Way absolute = Way::kNone;
    Way vertical = Way::kNone;
    Way horizontal = Way::kNone;
    std::size_t length = 0;
  };
  // What each byte is sent as: its UTF-8, a letter of the line-drawing set, or ASCII.
  struct GlyphBytes {
    std::array<char, 4> bytes{};
    uint8_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
  };
  // An attribute string, and whether it can be joined to the plain SGR before it (`plain`)
  // and where the plain SGR it ends with begins (`tail`, npos for none).
  struct Sgr {
    std::string text;
    bool plain = false;
    std::size_t tail = std::string::npos;
    bool made = false;
  };
  static Sgr make_sgr(std::string text);

  void make_attr_table(ColorMode mode);
  Look work_out_glyph(uint8_t b) const;
  // The steps each cell takes (always_inline) stay inline where the layer is built for
  // size: called apart, they cost a fifth of the instructions of an update.
  [[gnu::always_inline]] Look look_of(Cell cell) const {
    const uint8_t byte = styles_.blank[cell.attr] ? ' ' : cell.ch;
    Look glyph = glyph_look_[byte];
    if (__builtin_expect(glyph == kNoGlyph, 0)) glyph = work_out_glyph(byte);
    return glyph | attr_look_[cell.attr];
  }
  // The glyph of `look` at `at`, which has room for 4 bytes; where it ends.
  [[gnu::always_inline]] char* put_glyph(char* at, Look look) const {
    if (!(look & kWideBit)) {  // most are
      *at = static_cast<char>(look >> kByteShift);
      return at + 1;
    }
    const GlyphBytes& glyph = glyph_bytes_[glyph_of(look)];
    std::memcpy(at, glyph.bytes.data(), 4);
    return at + glyph.size;
  }
  [[gnu::always_inline]] static bool erasable(Look look) {
    return (look & (kBlankBit | kErasingBit)) == (kBlankBit | kErasingBit);
  }
  // Whether a run of `look` could go out as one repetition: an ASCII glyph, on a
  // terminal that repeats.
  [[gnu::always_inline]] bool may_repeat(Look look) const {
    return !params_[kRep].empty() && !(look & kWideBit) && (look >> kByteShift) < 0x80;
  }
  // Whether a run of `look` could be erased or repeated at all.
  [[gnu::always_inline]] bool may_run(Look look) const {
    return erasable(look) || may_repeat(look);
  }
  [[gnu::always_inline]] static uint8_t glyph_of(Look look) {
    return static_cast<uint8_t>(look >> kGlyphShift);
  }
  // Erasable blanks counted by attribute, and the attributes seen (`kinds` of them).
  struct Blanks {
    std::array<int, 256> count{};
    std::array<uint8_t, 256> seen;
    int kinds = 0;
    void add(Look attr, int cells) {
      if (cells == 0) return;
      if (count[attr] == 0) seen[kinds++] = static_cast<uint8_t>(attr);
      count[attr] += cells;
    }
  };
  bool work_out_looks(const Frame& frame, Blanks* blanks);
  void work_out_row(const Cell* cells, Look* want, int cols, Blanks* blanks) const;
  void work_out_changes(const Cell* cells, uint16_t* known, Look* want, int cols) const;
  void clear_all(WindowSize size, Look fill);
  void count_blanks(const Frame& frame, Blanks& blanks) const;
  Look most_common(const Blanks& blanks) const;
  void update_row(const Frame& frame, int row);
  int try_run(const Frame& frame, int row, int col);
  static std::pair<int, int> measure_run(const Look* want, const Look* shown, int col, int end);
  int write_streak(int row, int col, int end, int cols);
  [[gnu::always_inline]] void write_cell(int row, int col, Look look);  // where the cursor stands
  void write_last_cell(int row, int col);
  void skip_to(int row, int col);
  int rewrite_length(int row, int from, int to) const;
  char* rewrite(char* at, const Look* shown, int from, int to) const;
  [[gnu::always_inline]] void move_to(int row, int col) {
    if (!cursor_known_ || row_ != row || col_ != col) take(cheapest_move(row, col), row, col);
  }
  void take(const Move& move, int row, int col);
  void put_axis(Way way, int to, int by, const std::array<Param, 3>& params,
                const std::string& one_forward, const std::string& one_back);
  std::size_t param_length(Param which, int a, int b = 0) const;
  std::size_t general_length(Param which, int a, int b) const;
  void put_param(Param which, int a, int b = 0);
  void put_times(const std::string& text, int times);
  Move cheapest_move(int row, int col) const;
  std::size_t fewest_rightward_bytes() const;
  std::size_t line_move(int to, int by, const std::array<Param, 3>& params,
                        const std::string& one_forward, const std::string& one_back,
                        Way& way) const;
  std::size_t vertical_move(int row, Move& move) const;
  std::size_t horizontal_move(int col, Move& move) const;
  const Sgr& color(std::array<Sgr, 16>& known, const ColorCap& ready, const std::string& cap,
                   int c);
  // The pen to `attr`'s style and the line-drawing set in or out as `acs` says; most
  // cells keep both.
  [[gnu::always_inline]] void set_pen(uint8_t attr, bool acs) {
    if ((attr | (acs ? kAcsBit : 0)) != pen_key_) switch_pen(attr, acs);
  }
  void switch_pen(uint8_t attr, bool acs);
  void change_pen(const CellStyle& s);
  void append_sgr(const Sgr& sgr, std::size_t& open);
  void reset_pen();
  void set_acs(Acs acs);
  void set_pen_attr(int attr);

  // The output: bytes from out_'s start to at_, room up to end_ (out_size_ bytes).
  [[gnu::always_inline]] void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
  }
  void grow(std::size_t n);
  [[gnu::always_inline]] void put(std::string_view s) {
    room(s.size());
    if (!s.empty()) std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  [[gnu::always_inline]] void put(char c) {
    room(1);
    *at_++ = c;
  }
  std::size_t used() const { return static_cast<std::size_t>(at_ - out_.get()); }

  // Strings without parameters, padding dropped, and the parameterized ones as they are.
  TerminalCaps caps_;
  std::array<ParamCap, kParams> params_;  // the moves, ech and rep, made ready
  // What each byte is sent as, and its part of a look (kNoGlyph until a cell shows it).
  bool utf8_;
  bool (*fits_)(char32_t);
  mutable std::array<GlyphBytes, 256> glyph_bytes_;
  mutable std::array<Look, 256> glyph_look_{};
  std::array<Look, 256> attr_look_{};  // each attribute's part
  const StyleTable& styles_;           // how each attribute is drawn
  Sgr sgr0_, bold_, smul_, rev_;
  std::array<Sgr, ColorCap::kColors> setaf_, setab_;  // each colour, expanded when first used
  ColorCap setaf_ready_, setab_ready_;
  // The length of each expansion of a string that is not simple (plus one; 0 until first
  // weighed), as each costs a run of the interpreter: cup by row and column, the others
  // by their one parameter. Made when first needed: most entries have none.
  struct Lengths {
    std::array<uint16_t, kRows * kCols> cup{};
    std::array<std::array<uint16_t, kCols + 1>, kParams> line{};
  };
  mutable std::unique_ptr<Lengths> lengths_;
  // Horizontal moves weighed before, from one column to another (`key`: the two, 0xFFFF
  // for none, as no column is 255), by a hash of the two.
  struct KnownMove {
    uint16_t key = 0xFFFF;
    Way way = Way::kNone;
    uint8_t length = 0;
  };
  mutable std::array<KnownMove, 64> known_moves_{};
  bool sgr0_ends_acs_ = false;         // sgr0 leaves the line-drawing set too
  std::size_t fewest_move_bytes_ = 0;  // fewest_rightward_bytes()

  // What the terminal shows.
  bool valid_ = false;
  WindowSize size_{};
  // The three arrays of cells are left unset, so that the cells no frame reaches cost no
  // page: shown_ is filled when the terminal is cleared, which the first update does, and
  // the other two are set for the frame's rows and columns before they are read.
  std::array<Look, kRows * kCols> shown_;
  std::array<Look, kRows * kCols> want_;  // what the frame of this update shows
  // The cells want_ was worked out from, row by row (their rows and columns), as their
  // bytes: a cell that is the same is not worked out again.
  std::array<uint16_t, kRows * kCols> want_cells_;
  int want_rows_ = 0, want_cols_ = 0;
  Look outside_ = kUnknown;  // what the cells beyond the frame show
  bool cursor_known_ = false;
  int row_ = 0, col_ = 0;
  bool pen_known_ = false;
  CellStyle pen_{};
  static constexpr int kNoAttr = -1;
  int pen_attr_ = kNoAttr;  // an attribute of the pen's style, given last (kNoAttr: none)
  Acs acs_ = Acs::kUnknown;
  // The pen's attribute and line-drawing bit as a look has them; kNoPen where either is
  // unknown, which no look matches.
  Look pen_key_ = kNoPen;
  // One buffer for every update, not cleared: only the bytes written reach its pages.
  std::unique_ptr<char[]> out_;
  std::size_t out_size_ = 0;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace tabscope
