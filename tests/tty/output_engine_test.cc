// The output engine against an emulator: for each terminal type, random pairs of
// pictures are drawn one after the other and libvterm, fed the bytes, must show every
// cell and the cursor exactly as the second one. The pictures come from fixed seeds
// (printed, and TABSCOPE_ENGINE_SEED gives other ones), so a failure can be repeated.
#include "tty/output_engine.h"

#include <vterm.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "support/dbf_fixture.h"
#include "tty/glyphs.h"

namespace tabscope {
namespace {

// wcwidth goes by the LC_CTYPE locale, so the test over all terminals sets C.UTF-8 before it
// draws. Control characters give -1 and combining ones 0, and neither counts as one column.
bool one_column(char32_t cp) {
  return wcwidth(static_cast<wchar_t>(cp)) == 1;
}

// A libvterm screen fed what the engine sends.
class Emulator {
 public:
  explicit Emulator(WindowSize size) : vt_(vterm_new(size.rows, size.cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The alternate screen has to be enabled for libvterm to keep a separate buffer for it, and
    // the screen layer must be reset once before it is used.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  // The screen belongs to the VTerm and goes with it. Copying is deleted because two emulators
  // would free the same VTerm.
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void resize(WindowSize size) { vterm_set_size(vt_, size.rows, size.cols); }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// What libvterm shows for the DEC line-drawing letters the engine sends; on a terminal
// without line drawing, the ASCII that stands in for them.
char32_t line_drawing(char32_t letter, const TerminalCaps& caps) {
  bool has = false;  // the entry's line-drawing set has the letter
  for (std::size_t i = 0; i + 1 < caps.acsc.size(); i += 2)
    has = has || static_cast<unsigned char>(caps.acsc[i]) == letter;
  if (caps.smacs.empty() || !has) return letter == 'q' ? '-' : letter == 'x' ? '|' : '+';
  const std::u32string letters = U"jklmnqtuvwx";
  const std::u32string shapes = U"┘┐┌└┼─├┤┴┬│";
  const auto at = letters.find(letter);
  return at == std::u32string::npos ? letter : shapes[at];
}

int color_index(const VTermColor& color, bool is_default) {
  if (is_default) return -1;
  // An RGB colour gives -2, so it can be mistaken neither for a palette index nor for the default,
  // -1.
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -2;
}

struct EngineCase {
  const char* term;
  bool utf8 = true;
  bool no_color = false;
};

void PrintTo(const EngineCase& c, std::ostream* os) {
  *os << c.term << (c.utf8 ? "" : " not UTF-8") << (c.no_color ? " NO_COLOR" : "");
}

// Picks the mode from what the terminal can do: no setaf means mono, 8 colours give kEight, and
// 256 give kSixteen, as only the first sixteen are needed for the attributes.
ColorMode mode_for(const TerminalCaps& caps, bool no_color) {
  if (no_color || caps.setaf.empty()) return ColorMode::kMono;
  return caps.colors >= 16 ? ColorMode::kSixteen : ColorMode::kEight;
}

// Where `emulator` differs from `frame`, in words; empty when it shows it exactly. Beyond
// the frame the terminal is blank: light grey on black where erasing can make it so.
std::string difference(const Emulator& emulator, const Frame& frame, WindowSize size,
                       const TerminalCaps& caps, ColorMode mode, bool utf8) {
  std::ostringstream out;
  const CellStyle outside = style_for(0x07, mode);
  for (int row = 0; row < size.rows; ++row) {
    for (int col = row < frame.rows ? frame.cols : 0; col < size.cols; ++col) {
      const VTermScreenCell got = emulator.cell(row, col);
      const bool colored = caps.bce || mode == ColorMode::kMono;
      if ((got.chars[0] != 0 && got.chars[0] != ' ') ||
          (colored && (color_index(got.fg, VTERM_COLOR_IS_DEFAULT_FG(&got.fg)) != outside.fg ||
                       color_index(got.bg, VTERM_COLOR_IS_DEFAULT_BG(&got.bg)) != outside.bg))) {
        out << "cell " << row << "," << col << " beyond the frame is not blank";
        return out.str();
      }
    }
  }
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.cols; ++col) {
      const Cell want = frame.cells[row * kCols + col];
      const CellStyle style = style_for(want.attr, mode);
      const Glyph glyph = style.blank ? Glyph{} : glyph_for(want.ch, utf8, one_column);
      const char32_t ch = glyph.line_drawing ? line_drawing(glyph.ch, caps) : glyph.ch;
      const VTermScreenCell got = emulator.cell(row, col);
      const char32_t got_ch = got.chars[0] == 0 ? U' ' : got.chars[0];
      const int fg = color_index(got.fg, VTERM_COLOR_IS_DEFAULT_FG(&got.fg));
      const int bg = color_index(got.bg, VTERM_COLOR_IS_DEFAULT_BG(&got.bg));
      if (got_ch != ch || fg != style.fg || bg != style.bg || bool(got.attrs.bold) != style.bold ||
          bool(got.attrs.underline) != style.underline ||
          bool(got.attrs.reverse) != style.reverse) {
        out << "cell " << row << "," << col << " byte " << int(want.ch) << " attr "
            << int(want.attr) << ": got U+" << std::hex << uint32_t(got_ch) << std::dec << " fg "
            << fg << " bg " << bg << " bold " << got.attrs.bold << " ul " << got.attrs.underline
            << " rev " << got.attrs.reverse;
        return out.str();
      }
    }
  }
  const VTermPos at = emulator.cursor();
  if (at.row != frame.cursor.row || at.col != frame.cursor.col) {
    out << "cursor at " << at.row << "," << at.col << ", want " << frame.cursor.row << ","
        << frame.cursor.col;
  }
  return out.str();
}

Cell random_cell(std::mt19937& rng) {
  // Braces evaluate their parts from left to right, so the character is drawn before the attribute
  // and a seed gives the same cell on each run.
  return {static_cast<uint8_t>(rng() % 256), static_cast<uint8_t>(rng() % 256)};
}

// A picture with what screens have: areas of one cell, runs of text in one attribute,
// and cells of any byte and attribute.
void scribble(std::mt19937& rng, Frame& frame, int strokes) {
  for (int i = 0; i < strokes; ++i) {
    const int row = static_cast<int>(rng() % frame.rows);
    const int col = static_cast<int>(rng() % frame.cols);
    const Cell cell = random_cell(rng);
    switch (rng() % 3) {
      case 0: {  // an area
        // Areas are cut at the frame's edge: from row 22 with the greatest height of 8, the bottom
        // would be 30, and a frame of 25 rows makes it 25.
        const int bottom = std::min(frame.rows, row + 1 + static_cast<int>(rng() % 8));
        const int right = std::min(frame.cols, col + 1 + static_cast<int>(rng() % 40));
        for (int r = row; r < bottom; ++r) {
          for (int c = col; c < right; ++c) frame.cells[r * kCols + c] = cell;
        }
        break;
      }
      case 1: {  // a run of text
        const int right = std::min(frame.cols, col + 1 + static_cast<int>(rng() % 30));
        for (int c = col; c < right; ++c) {
          frame.cells[row * kCols + c] = {static_cast<uint8_t>(rng() % 256), cell.attr};
        }
        break;
      }
      default:
        frame.cells[row * kCols + col] = cell;
        break;
    }
  }
  frame.cursor = {static_cast<int>(rng() % frame.rows), static_cast<int>(rng() % frame.cols)};
}

// The screen's own size most often; else 24 rows, larger in both ways, or larger in one
// way only.
WindowSize random_size(std::mt19937& rng) {
  static constexpr WindowSize kSizes[] = {{24, 80}, {30, 100}, {25, 100}, {30, 80}, {24, 100}};
  const unsigned pick = rng() % 10;
  return pick < std::size(kSizes) ? kSizes[pick] : WindowSize{25, 80};
}

Frame new_frame(std::mt19937& rng, WindowSize size) {
  Frame frame;
  frame.rows = std::min(size.rows, kRows);
  frame.cols = std::min(size.cols, kCols);
  // The fill covers the whole array, cells beyond a smaller frame included, while scribble stays
  // within frame.rows and frame.cols, which must therefore be set first.
  frame.cells.fill(random_cell(rng));
  scribble(rng, frame, 1 + static_cast<int>(rng() % 60));
  return frame;
}

// The entries the test compiles for itself: a terminal without bce and without xenl,
// whose last cell cannot be written straight; one without line drawing; one whose set
// has lines but no corners; a monochrome one on which the cursor may not move in
// standout (no msgr); one whose moves and erasure give their numbers a width, which only
// the interpreter expands.
class OutputEngineTerms : public ::testing::TestWithParam<EngineCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    const std::string source = dir_->file("tabscope-test.ti");
    std::ofstream(source)
        << "tabscope-nobce|xterm-256color without bce and xenl,\n"
           "\tbce@, xenl@, use=xterm-256color,\n"
           "tabscope-noacs|xterm-256color without line drawing,\n"
           "\tacsc@, smacs@, rmacs@, enacs@, use=xterm-256color,\n"
           "tabscope-fewacs|xterm-256color with lines but no corners,\n"
           "\tacsc=qqxx, use=xterm-256color,\n"
           "tabscope-nomsgr|xterm-mono that may not move in standout,\n"
           "\tmsgr@, use=xterm-mono,\n"
           "tabscope-widths|xterm-256color with moves of two digits and more,\n"
           "\tcup=\\E[%i%p1%02d;%p2%02dH, hpa=\\E[%i%p1%03dG, vpa=\\E[%i%p1%03dd,\n"
           "\tcuf=\\E[%p1%02dC, cub=\\E[%p1%02dD, ech=\\E[%p1%02dX, use=xterm-256color,\n";
    const std::string tic = "tic -x -o '" + dir_->path() + "' '" + source + "' 2>/dev/null";
    ASSERT_EQ(std::system(tic.c_str()), 0) << "tic could not compile the test entry";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static TerminalCaps caps_of(const char* term) {
    setenv("TERMINFO", dir_->path().c_str(), 1);
    const std::optional<TerminfoEntry> entry = load_terminfo(term);
    unsetenv("TERMINFO");
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // reported here and default capabilities are returned.
    EXPECT_TRUE(entry) << term;
    return entry ? entry->caps : TerminalCaps{};
  }

  static test::TempDir* dir_;
};

test::TempDir* OutputEngineTerms::dir_ = nullptr;

constexpr int kPairs = 300;
constexpr unsigned kBaseSeed = 20270105;

// The first seed of the pairs: kBaseSeed, or TABSCOPE_ENGINE_SEED's number.
unsigned base_seed() {
  const char* given = std::getenv("TABSCOPE_ENGINE_SEED");
  return given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : kBaseSeed;
}

// What the pictures of the fixed seeds cost on each terminal at most: the cost cannot
// grow unseen. Where the engine gets cheaper, the figures are lowered with it.
std::size_t most_bytes(const EngineCase& c) {
  const struct {
    const char* term;
    bool utf8, no_color;
    std::size_t bytes;
  } figures[] = {
      {"xterm-256color", true, false, 2250767},  {"xterm", true, false, 2303668},
      {"screen", true, false, 2468601},          {"screen-256color", true, false, 2430907},
      {"tmux-256color", true, false, 2430907},   {"linux", true, false, 2467694},
      {"vt100", true, false, 2166215},           {"vt220", true, false, 2197635},
      {"xterm-mono", true, false, 2146429},      {"rxvt-unicode", true, false, 2779540},
      {"tabscope-nobce", true, false, 2259121},  {"tabscope-noacs", true, false, 2250767},
      {"tabscope-noacs", false, false, 944408},  {"tabscope-fewacs", false, false, 953391},
      {"tabscope-nomsgr", true, false, 2189023}, {"tabscope-nomsgr", false, false, 1213640},
      {"xterm-256color", false, false, 1020568}, {"vt100", false, false, 1186475},
      {"screen", false, false, 1498772},         {"xterm-256color", true, true, 2020388},
      {"tabscope-widths", true, false, 2262165},
  };
  for (const auto& f : figures) {
    if (c.term == std::string_view(f.term) && c.utf8 == f.utf8 && c.no_color == f.no_color) {
      return f.bytes;
    }
  }
  return 0;
}

TEST_P(OutputEngineTerms, TakesTheTerminalFromOnePictureToAnyOther) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const EngineCase& c = GetParam();
  const TerminalCaps caps = caps_of(c.term);
  ASSERT_FALSE(caps.cup.empty()) << c.term;
  const ColorMode mode = mode_for(caps, c.no_color);
  const unsigned base = base_seed();
  std::printf("%s: seeds %u to %u\n", c.term, base, base + kPairs - 1);
  std::size_t sent = 0;  // the bytes of every update
  for (int pair = 0; pair < kPairs; ++pair) {
    const unsigned seed = base + static_cast<unsigned>(pair);
    std::mt19937 rng(seed);
    WindowSize size = random_size(rng);
    Emulator emulator(size);
    OutputEngine engine(caps, mode, c.utf8, one_column);
    emulator.feed(engine.start());
    Frame frame = new_frame(rng, size);
    std::string_view bytes = engine.update(frame, size);
    sent += bytes.size();
    emulator.feed(bytes);
    std::string wrong = difference(emulator, frame, size, caps, mode, c.utf8);
    ASSERT_EQ(wrong, "") << c.term << ": the first picture, seed " << seed;
    // The second: a few changes, or another picture, or another size.
    switch (rng() % 3) {
      case 0:
        scribble(rng, frame, 1 + static_cast<int>(rng() % 6));
        break;
      case 1:
        frame = new_frame(rng, size);
        break;
      default:
        size = random_size(rng);
        emulator.resize(size);
        frame = new_frame(rng, size);
        break;
    }
    bytes = engine.update(frame, size);
    sent += bytes.size();
    emulator.feed(bytes);
    wrong = difference(emulator, frame, size, caps, mode, c.utf8);
    ASSERT_EQ(wrong, "") << c.term << ": the second picture, seed " << seed;
  }
  std::printf("%s: %zu bytes\n", c.term, sent);
  if (base == kBaseSeed) {
    EXPECT_LE(sent, most_bytes(c)) << c.term << ": the pictures cost more than they did";
  }
}

// One engine over a long run of pictures, each drawn from the last as a session's are:
// a few cells, the same picture again, a row or two, another window (narrower ones
// too), a terminal forgotten. Every picture must show exactly, whatever the engine
// keeps from the pictures before. The seed is fixed, and said with every failure.
TEST_P(OutputEngineTerms, EachPictureOfALongRunFromTheOneBefore) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const EngineCase& c = GetParam();
  const TerminalCaps caps = caps_of(c.term);
  const ColorMode mode = mode_for(caps, c.no_color);
  constexpr unsigned kSeed = 20280105;
  constexpr int kPictures = 400;
  const WindowSize kSizes[] = {{25, 80}, {24, 80}, {30, 100}, {20, 60}, {25, 79}};
  std::mt19937 rng(kSeed);
  WindowSize size = kSizes[0];
  Emulator emulator(size);
  OutputEngine engine(caps, mode, c.utf8, one_column);
  emulator.feed(engine.start());
  Frame frame = new_frame(rng, size);
  for (int picture = 0; picture < kPictures; ++picture) {
    switch (rng() % 8) {
      case 0:
        size = kSizes[rng() % std::size(kSizes)];
        emulator.resize(size);
        frame = new_frame(rng, size);
        break;
      case 1:
        engine.forget();
        break;
      case 2:
        break;  // the same picture again
      case 3:
        frame = new_frame(rng, size);
        break;
      default:
        scribble(rng, frame, 1 + static_cast<int>(rng() % 3));
        break;
    }
    emulator.feed(engine.update(frame, size));
    ASSERT_EQ(difference(emulator, frame, size, caps, mode, c.utf8), "")
        << c.term << ": picture " << picture << " of the run of seed " << kSeed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, OutputEngineTerms,
    ::testing::Values(EngineCase{"xterm-256color"}, EngineCase{"xterm"}, EngineCase{"screen"},
                      EngineCase{"screen-256color"}, EngineCase{"tmux-256color"},
                      EngineCase{"linux"}, EngineCase{"vt100"}, EngineCase{"vt220"},
                      EngineCase{"xterm-mono"}, EngineCase{"rxvt-unicode"},
                      EngineCase{"tabscope-nobce"}, EngineCase{"tabscope-noacs"},
                      EngineCase{"tabscope-noacs", false}, EngineCase{"tabscope-fewacs", false},
                      EngineCase{"tabscope-nomsgr"}, EngineCase{"tabscope-nomsgr", false},
                      EngineCase{"xterm-256color", false}, EngineCase{"vt100", false},
                      EngineCase{"screen", false}, EngineCase{"xterm-256color", true, true},
                      EngineCase{"tabscope-widths"}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      if (!info.param.utf8) name += "_NotUtf8";
      if (info.param.no_color) name += "_NoColor";
      return name;
    });

// The bytes of one update may be many times a usual screen's (every cell in a colour of
// its own and a glyph of three bytes, then every cell changed again): the engine's buffer
// grows as they come, and every byte of them arrives, on a terminal with the longest
// strings of those tested and on the plainest.
TEST_F(OutputEngineTerms, AnUpdateFarLongerThanAScreenArrivesWhole) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  for (const char* term : {"rxvt-unicode", "vt100"}) {
    const TerminalCaps caps = caps_of(term);
    const ColorMode mode = mode_for(caps, false);
    Emulator emulator({25, 80});
    OutputEngine engine(caps, mode, true, one_column);
    emulator.feed(engine.start());
    Frame frame;
    std::size_t longest = 0;
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < kRows * kCols; ++i) {
        // Neighbours never alike: no run, and a new pen for each cell.
        frame.cells[i] = {static_cast<uint8_t>(0xB0 + (i + pass) % 48),
                          static_cast<uint8_t>((i * 7 + pass * 13) % 256)};
      }
      frame.cursor = {pass, 79 - pass};
      const std::string_view bytes = engine.update(frame, {25, 80});
      longest = std::max(longest, bytes.size());
      emulator.feed(bytes);
      ASSERT_EQ(difference(emulator, frame, {25, 80}, caps, mode, true), "")
          << term << ", pass " << pass;
    }
    EXPECT_GT(longest, 3 * 4096U) << term;  // past the buffer's first size, thrice
  }
}

// Only the frame is drawn, and nothing else grows with the window: a huge one costs what
// a slightly larger one does, but for the digits of its moves.
TEST_F(OutputEngineTerms, AHugeWindowCostsNoMoreThanTheScreen) {
  const TerminalCaps caps = caps_of("xterm-256color");
  std::mt19937 rng(7);
  const Frame frame = new_frame(rng, {30, 100});
  std::size_t bytes[2] = {};
  const WindowSize sizes[2] = {{30, 100}, {65535, 65535}};
  for (int i = 0; i < 2; ++i) {
    OutputEngine engine(caps, ColorMode::kSixteen, true, one_column);
    // Both engines are new and draw the same frame, so the byte counts differ only through the
    // window size.
    bytes[i] = engine.update(frame, sizes[i]).size();
  }
  EXPECT_LE(bytes[1], bytes[0] + 16);
}

// Where writing the last cell would scroll the screen (am without xenl), it is written
// the column before and pushed into place in insert mode.
TEST_F(OutputEngineTerms, TheLastCellIsInsertedWhereWritingItWouldScroll) {
  const TerminalCaps caps = caps_of("tabscope-nobce");
  ASSERT_TRUE(caps.am && !caps.xenl);
  Frame frame;
  frame.cells.fill({' ', 0x07});
  OutputEngine engine(caps, ColorMode::kSixteen, true, one_column);
  // Puts a blank picture on the screen first, so that the next update has just the two changed
  // cells to send.
  engine.update(frame, {25, 80});
  frame.cells[kRows * kCols - 1] = {'#', 0x1F};
  frame.cells[kRows * kCols - 2] = {'!', 0x07};
  const std::string bytes(engine.update(frame, {25, 80}));
  const std::size_t hash = bytes.find('#');
  const std::size_t insert = bytes.find("\x1b[4h");
  ASSERT_NE(hash, std::string::npos) << bytes;
  ASSERT_NE(insert, std::string::npos) << bytes;
  // The # is written in the column before the last; then insert mode goes on, and the ! written
  // over the same column pushes the # into the last one. Any other order would leave the two cells
  // wrong.
  EXPECT_LT(hash, insert);
  EXPECT_LT(insert, bytes.rfind('!'));
}

// Cells of byte 0 are blanks of their own colours, on a terminal that erases in the
// current background and on one that does not.
TEST_F(OutputEngineTerms, CellsOfByteZeroAreBlanksOfTheirColours) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  for (const char* term : {"xterm-256color", "tabscope-nobce"}) {
    const TerminalCaps caps = caps_of(term);
    Frame frame;
    frame.cells.fill({0, 0x1E});
    for (int col = 10; col < 70; ++col) frame.cells[3 * kCols + col] = {0, 0x40};
    frame.cells[12 * kCols + 40] = {'x', 0x1E};
    frame.cursor = {12, 41};
    for (const WindowSize size : {WindowSize{25, 80}, WindowSize{30, 100}}) {
      Emulator emulator(size);
      OutputEngine engine(caps, ColorMode::kSixteen, true, one_column);
      emulator.feed(engine.start());
      emulator.feed(engine.update(frame, size));
      EXPECT_EQ(difference(emulator, frame, size, caps, ColorMode::kSixteen, true), "")
          << term << " " << size.rows << "x" << size.cols;
    }
  }
}

// Strings without parameters are sent as the language makes them, a %% as one %, even
// where they hold no padding.
TEST_F(OutputEngineTerms, AStringWithoutParametersIsSentExpanded) {
  TerminalCaps caps = caps_of("xterm-256color");
  caps.smcup = "\x1b[?1049h%%";
  caps.enacs = "";
  caps.smkx = "\x1b=$<5>";
  OutputEngine engine(caps, ColorMode::kSixteen, true, one_column);
  EXPECT_EQ(engine.start(), "\x1b[?1049h%\x1b=");
}

// Where sgr0 does not leave the line-drawing set, the end leaves it all the same: the
// shell's text after it is not drawn as lines.
TEST_F(OutputEngineTerms, TheEndLeavesTheLineDrawingSetWhereSgr0DoesNot) {
  for (const bool sgr0_ends_it : {true, false}) {
    TerminalCaps caps = caps_of("xterm-256color");
    if (!sgr0_ends_it) caps.sgr0 = "\x1b[m";
    Emulator emulator({25, 80});
    OutputEngine engine(caps, ColorMode::kSixteen, false, one_column);
    emulator.feed(engine.start());
    Frame frame;
    frame.cells.fill({' ', 0x07});
    frame.cells[0] = {0xC9, 0x07};  // a frame's corner, in the line-drawing set
    frame.cells[1] = {0xCD, 0x1F};
    emulator.feed(engine.update(frame, {25, 80}));
    ASSERT_EQ(emulator.cell(0, 1).chars[0], U'─');
    emulator.feed(engine.finish());
    emulator.feed("\x1b[Hqx");
    EXPECT_EQ(emulator.cell(0, 0).chars[0], U'q')
        << (sgr0_ends_it ? "sgr0 ends it" : "it does not");
    EXPECT_EQ(emulator.cell(0, 1).chars[0], U'x');
  }
}

// Cells that look alike are not sent again: byte 0 and the blank, or a blank in two
// attributes of one style (the monochrome scheme's many blanks).
TEST_F(OutputEngineTerms, ACellThatLooksTheSameIsNotSentAgain) {
  const struct {
    const char* term;
    ColorMode mode;
    Cell before, after;
  } cases[] = {
      {"xterm-256color", ColorMode::kSixteen, {0, 0x1E}, {' ', 0x1E}},
      {"xterm-256color", ColorMode::kSixteen, {' ', 0x1E}, {0, 0x1E}},
      {"xterm-mono", ColorMode::kMono, {'x', 0x00}, {' ', 0x08}},
      {"xterm-mono", ColorMode::kMono, {'A', 0x07}, {'A', 0x04}},
  };
  for (const auto& c : cases) {
    const TerminalCaps caps = caps_of(c.term);
    OutputEngine engine(caps, c.mode, true, one_column);
    Frame frame;
    frame.cells.fill({' ', 0x07});
    for (int col = 5; col < 60; col += 3) frame.cells[7 * kCols + col] = c.before;
    frame.cursor = {20, 3};
    engine.update(frame, {25, 80});
    for (int col = 5; col < 60; col += 3) frame.cells[7 * kCols + col] = c.after;
    EXPECT_EQ(engine.update(frame, {25, 80}), "")
        << c.term << " " << int(c.before.ch) << "/" << int(c.before.attr) << " to "
        << int(c.after.ch) << "/" << int(c.after.attr);
  }
}

}  // namespace
}  // namespace tabscope
