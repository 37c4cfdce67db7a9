// The terminal backend end to end: term_probe in a real pty, its screen read back cell
// by cell, for each colour mode, locale, key, signal and size change.
#include <csignal>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "e2e/pty_terminal.h"
#include "e2e/size_notice.h"

namespace tabscope::e2e {
namespace {

// How one probe run is set up. The defaults give a UTF-8 terminal with 256 colours and exactly 25
// x 80 cells, so a test names just the fields it varies. Designated initializers have to follow
// the order of declaration here.
struct ProbeRun {
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::vector<std::pair<std::string, std::string>> env = {};
  std::vector<std::string> args = {};
  int rows = 25;
  int cols = 80;
  bool job_control = false;
};

// Returns without waiting for the probe to draw. The tests call wait_ready before they read cells
// or send keys, or they would look at a half-drawn screen.
std::unique_ptr<PtyTerminal> start_probe(const ProbeRun& run = {}) {
  PtyOptions options;
  options.argv = {TERM_PROBE};
  options.argv.insert(options.argv.end(), run.args.begin(), run.args.end());
  options.term = run.term;
  options.lang = run.lang;
  options.env = run.env;
  options.rows = run.rows;
  options.cols = run.cols;
  options.job_control = run.job_control;
  auto pty = std::make_unique<PtyTerminal>(options);
  return pty;
}

// The word stands on row 24, so this can hold only on a terminal of 25 rows or more.
bool wait_ready(PtyTerminal& pty) {
  return pty.wait_text(24, 0, "ready");
}

// Waits until the probe has read `count` keys.
bool wait_keys(PtyTerminal& pty, int count) {
  // The blank after the number keeps a prefix from matching: waiting for 1 must not succeed on
  // "count: 12". The count runs from the start of the probe, not from the last wait.
  return pty.wait_text(19, 0, "count: " + std::to_string(count) + " ");
}

// The codes the probe shows on its key row.
std::string keys_shown(const PtyTerminal& pty) {
  std::string row = pty.row_text(20);
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
  // empty and fails the label check below.
  row = row.substr(0, row.find_last_not_of(' ') + 1);
  const std::string label = "keys:";
  if (row.compare(0, label.size(), label) != 0) return "(no key row)";
  // The blank before the first code stays: a row "keys: 97 98" gives " 97 98", which is why the
  // expected strings begin with a blank.
  return row.substr(label.size());
}

// Waits until the key row shows `want` (and fails with what it shows).
::testing::AssertionResult shows_keys(PtyTerminal& pty, const std::string& want) {
  // The whole row is compared, so a key too many fails just as a missing one does. After a timeout
  // the row is read again for the message.
  if (pty.wait_until([&] { return keys_shown(pty) == want; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "keys shown: \"" << keys_shown(pty) << "\", want \"" << want << "\"";
}

// What byte `b` shows as in a UTF-8 locale.
char32_t glyph_of(int b) {
  return b == 0 ? U' ' : cp437_to_unicode(static_cast<uint8_t>(b));
}

// The probe lays the 256 bytes out 32 to a row on rows 0 to 7: byte B3h (179) is at row 5, column
// 19.
TermCell byte_cell(const PtyTerminal& pty, int byte) {
  return pty.cell(byte / 32, byte % 32);
}

// Attributes start at row 8, also 32 to a row. `k` is the position on the page shown, which equals
// the attribute only when the page starts at 0: k = 40 is row 9, column 8.
TermCell attr_cell(const PtyTerminal& pty, int k) {
  return pty.cell(8 + k / 32, k % 32);
}

TEST(TerminalGlyphs, EveryByteShowsItsGlyphInUtf8) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  for (int b = 0; b < 256; ++b) {
    const TermCell c = byte_cell(*pty, b);
    EXPECT_EQ(c.glyph, glyph_of(b)) << "byte " << b;
    EXPECT_EQ(pc_attr_sixteen(c), 0x07) << "byte " << b;
  }
}

TEST(TerminalGlyphs, OutsideUtf8FramesUseLineDrawingAndTheRestQuestionMarks) {
  auto pty = start_probe({.lang = "C"});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // The single-line shape of each frame glyph from B3h to DAh.
  const std::u32string frames = U"│┤┤┤┐┐┤│┐┘┘┘┐└┴┬├─┼├├└┌┴┬├─┼┴┴┬┬└└┌┌┼┼┘┌";
  // The tests below run from the general case to the special ones, later ones overriding: 41h
  // gives 'A', C4h gives frames[17], a horizontal line, and 80h stays a question mark. The 40
  // entries of `frames` match B3h to DAh one for one, so none may be added or dropped.
  for (int b = 0; b < 256; ++b) {
    char32_t want = U'?';
    if (b == 0) want = U' ';
    if (b >= 0x20 && b < 0x7F) want = static_cast<char32_t>(b);
    if (b >= 0xB3 && b <= 0xDA) want = frames[b - 0xB3];
    EXPECT_EQ(byte_cell(*pty, b).glyph, want) << "byte " << b;
  }
}

TEST(TerminalColors, SixteenColorsShowEveryAttributeExactly) {
  // Larger than the 80 x 25 model on purpose, so that there are cells to the right of it and below
  // it to check.
  auto pty = start_probe({.rows = 30, .cols = 100});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  EXPECT_EQ(pty->row_text(18).substr(0, 5), "color");
  for (int a = 0; a < 256; ++a) {
    const TermCell c = attr_cell(*pty, a);
    EXPECT_EQ(c.glyph, U'X') << "attr " << a;
    // All eight bits count here: the top bit is a bright background, so 9Eh must read back as 9Eh
    // and not as 1Eh.
    EXPECT_EQ(pc_attr_sixteen(c), a) << "attr " << a << " fg " << c.fg << " bg " << c.bg;
    // Intensity has to come from the colour alone; a bold flag would let the terminal choose a
    // different shade or font.
    EXPECT_FALSE(c.bold || c.reverse || c.underline) << "attr " << a;
  }
  // Blank cells of the model, and the terminal beyond it, are explicitly grey on black.
  for (auto [row, col] : {std::pair{23, 40}, {24, 80}, {25, 0}, {29, 99}, {0, 85}}) {
    const TermCell c = pty->cell(row, col);
    EXPECT_EQ(c.glyph, U' ');
    EXPECT_EQ(pc_attr_sixteen(c), 0x07) << row << "," << col;
  }
}

// Eight-colour terminals offer 63 pairs besides pair 0; the pages of 64 attributes need
// 32 pairs each, so walking through all four reuses pairs no cell shows any more.
class EightColors : public ::testing::TestWithParam<const char*> {};

TEST_P(EightColors, IntensityIsBoldAndBlinkIsDropped) {
  // With these arguments the probe shows 64 attributes at a time, starting from attribute 0.
  auto pty = start_probe({.term = GetParam(), .args = {"0", "64"}});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  for (int page = 0; page < 4; ++page) {
    if (page > 0) {
      pty->send("N");
      // Each "N" turns one page and counts as one key, so the count equals the page number.
      // Without this wait the cells of the previous page could be read.
      ASSERT_TRUE(wait_keys(*pty, page));
    }
    for (int k = 0; k < 64; ++k) {
      const int a = page * 64 + k;
      const TermCell c = attr_cell(*pty, k);
      // The top bit is expected to be lost: attribute 9Eh on page 2 reads back as 1Eh.
      EXPECT_EQ(pc_attr_eight(c), a & 0x7F) << "attr " << a << " fg " << c.fg << " bg " << c.bg;
      EXPECT_FALSE(c.reverse || c.underline) << "attr " << a;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, EightColors, ::testing::Values("xterm", "screen"));

struct MonoCase {
  const char* name;
  ProbeRun run;
};

void PrintTo(const MonoCase& c, std::ostream* os) {
  *os << c.name;
}

class Monochrome : public ::testing::TestWithParam<MonoCase> {};

// The expected look follows from the two colour numbers without their intensity bits. 00h and 08h
// are blank, 70h is reverse, 01h is underlined, and 10h is a plain X although its foreground is 0.
// Looks combine: 79h is underlined and bold but not reversed, since its foreground is 1. The top
// bit changes nothing, so F0h looks like 70h.
TEST_P(Monochrome, AttributesBecomeBlankReverseUnderlineOrNormal) {
  auto pty = start_probe(GetParam().run);
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  EXPECT_EQ(pty->row_text(18).substr(0, 4), "mono");
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 7;
    const int bg = (a >> 4) & 7;
    const bool blank = fg == 0 && bg == 0;
    const TermCell c = attr_cell(*pty, a);
    EXPECT_EQ(c.glyph, blank ? U' ' : U'X') << "attr " << a;
    EXPECT_EQ(c.reverse, fg == 0 && bg == 7) << "attr " << a;
    EXPECT_EQ(c.underline, fg == 1) << "attr " << a;
    // Blank cells are left out because 08h and 88h carry the intensity bit but have nothing to
    // show in bold.
    EXPECT_EQ(c.bold, !blank && (a & 8) != 0) << "attr " << a;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Monochrome,
                         ::testing::Values(MonoCase{"NoColor", {.env = {{"NO_COLOR", "1"}}}},
                                           MonoCase{"XtermMono", {.term = "xterm-mono"}},
                                           MonoCase{"Vt100", {.term = "vt100"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalColors, AnEmptyNoColorKeepsColors) {
  auto pty = start_probe({.env = {{"NO_COLOR", ""}}});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  EXPECT_EQ(pty->row_text(18).substr(0, 5), "color");
  // One attribute tells the modes apart: in monochrome 1Eh would come out merely as bold, without
  // its colours.
  EXPECT_EQ(pc_attr_sixteen(attr_cell(*pty, 0x1E)), 0x1E);
}

TEST(TerminalCursor, StandsVisibleAtTheModelsCursor) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // The cursor is placed after the cells are drawn.
  EXPECT_TRUE(pty->wait_until([&] { return pty->cursor().row == 22 && pty->cursor().col == 0; }));
  EXPECT_TRUE(pty->cursor_visible());
  pty->send("abc");
  ASSERT_TRUE(wait_keys(*pty, 3));
  // The count may be on the screen before the cursor has been moved, so the column needs a wait of
  // its own. Each key typed moves the cursor one column, hence 3 after "abc".
  ASSERT_TRUE(pty->wait_until([&] { return pty->cursor().col == 3; }));
  EXPECT_EQ(pty->cursor().row, 22);
  EXPECT_TRUE(pty->cursor_visible());
}

TEST(TerminalOutput, AChangeSendsOnlyTheCellsThatChanged) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // The cursor comes last, so once it is in place the bytes of the first drawing are all counted.
  // Measured earlier, the rest of that drawing would be charged to the key press.
  ASSERT_TRUE(pty->wait_until([&] { return pty->cursor().row == 22; }));
  const std::size_t whole_screen = pty->bytes_received();
  pty->send("a");
  ASSERT_TRUE(shows_keys(*pty, " 97"));
  ASSERT_TRUE(pty->wait_until([&] { return pty->cursor().col == 1; }));
  // "1", "97" and a cursor move, against thousands of bytes for the whole screen.
  EXPECT_LT(pty->bytes_received() - whole_screen, 64u);
  // The screen has 25 x 80 = 2000 cells, so a smaller count would mean that the baseline was taken
  // too soon.
  EXPECT_GT(whole_screen, 2000u);
}

struct KeyCase {
  const char* name;
  std::function<void(PtyTerminal&)> press;
  int code;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class Keys : public ::testing::TestWithParam<KeyCase> {};

// Each case gets a fresh probe, so the key row must hold exactly one code. A sequence that broke
// up into several keys would show more and fail.
TEST_P(Keys, DecodeToTheirCodes) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  GetParam().press(*pty);
  EXPECT_TRUE(shows_keys(*pty, " " + std::to_string(GetParam().code)));
}

// The key is captured by value because the function is stored in the test's parameters and runs
// long after this call has returned.
KeyCase special(const char* name, Key k, int code) {
  return {name, [k](PtyTerminal& p) { p.key(k); }, code};
}

// For input given as raw bytes rather than as a named key; the function keeps its own copy of the
// text.
KeyCase bytes(const char* name, std::string text, int code) {
  return {name, [text](PtyTerminal& p) { p.send(text); }, code};
}

// Several inputs share a code: Up and Ctrl-E give 5, Down and Ctrl-X give 24, and both Enter keys
// and a line feed give 13. Function keys are 264 plus their number. Characters become their CP437
// byte, é being 82h, and a character without one, such as the euro sign, gives 511.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Keys,
    ::testing::Values(
        special("Up", Key::kUp, 5), special("Down", Key::kDown, 24),
        special("Enter", Key::kEnter, 13), special("KeypadEnter", Key::kKeypadEnter, 13),
        bytes("LineFeed", "\n", 13), special("Escape", Key::kEscape, 27),
        special("Left", Key::kLeft, 256), special("Right", Key::kRight, 257),
        special("PageUp", Key::kPageUp, 258), special("PageDown", Key::kPageDown, 259),
        special("Home", Key::kHome, 260), special("End", Key::kEnd, 261),
        special("Insert", Key::kInsert, 262), special("Delete", Key::kDelete, 263),
        special("Backspace", Key::kBackspace, 8),
        KeyCase{"F1", [](PtyTerminal& p) { p.function_key(1); }, 265},
        KeyCase{"F12", [](PtyTerminal& p) { p.function_key(12); }, 276}, bytes("Letter", "a", 97),
        bytes("CtrlE", "\x05", 5), bytes("CtrlX", "\x18", 24), bytes("EAcute", "\xC3\xA9", 0x82),
        bytes("Pound", "\xC2\xA3", 0x9C), bytes("EuroHasNoByte", "\xE2\x82\xAC", 511)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalKeys, TypedAheadKeysComeInOrder) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // Sent in one piece, so the decoder has to find where each escape sequence ends with letters
  // directly around it: ESC O A is Up (5), ESC O B is Down (24) and ESC [ 5 ~ is PageUp (258).
  pty->send(
      "ab\x1bOA"
      "c\x1bOB\r\x1b[5~z");
  EXPECT_TRUE(shows_keys(*pty, " 97 98 5 99 24 13 258 122"));
}

TEST(TerminalKeys, EscapeAloneArrivesWithoutAnotherKey) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // Escape is also the first byte of the arrow sequences. As nothing follows here, the probe has
  // to settle on 27 by itself.
  pty->send("\x1b");
  EXPECT_TRUE(shows_keys(*pty, " 27"));
}

TEST(TerminalKeys, TimedWaitEndsWithNoKeyAndUsesNoCpu) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  pty->send("T");
  // "T" starts a wait with a time limit; with nothing typed it ends with 0.
  ASSERT_TRUE(pty->wait_text(17, 0, "timed: 0 ")) << pty->screen_text();
  pty->send("T");
  // Seeing the second "T" counted first makes sure that "k" is typed after it and answers the new
  // wait; 107 is its code.
  ASSERT_TRUE(wait_keys(*pty, 2));
  pty->send("k");
  ASSERT_TRUE(pty->wait_text(17, 0, "timed: 107 ")) << pty->screen_text();
  pty->send("Q");
  const auto status = pty->wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  // A wait that spun would have burnt most of its 200 ms.
  const auto& u = status->usage;
  // User and system time together, in seconds.
  const double cpu =
      u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  EXPECT_LT(cpu, 0.15);
}

struct SignalCase {
  const char* name;
  std::function<void(PtyTerminal&)> send;
  int code;               // the exit code, or the signal the program dies by
  bool signaled = false;  // ended by a signal
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignals, EndWithTheirCodeAndTheModesRestored) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // Shows that the probe did change the modes; otherwise finding them unchanged at the end would
  // prove nothing.
  EXPECT_FALSE(same_modes(pty->modes(), pty->initial_modes()));
  GetParam().send(*pty);
  const auto status = pty->wait_exit();
  ASSERT_TRUE(status) << pty->screen_text();
  EXPECT_EQ(status->signaled, GetParam().signaled);
  EXPECT_EQ(status->code, GetParam().code);
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
}

// The signal sent is also the expected `code`, because the program has to die by that signal
// rather than exit with a number of its own.
SignalCase by_signal(const char* name, int sig) {
  return {name, [sig](PtyTerminal& p) { p.signal(sig); }, sig, true};
}

// CtrlC sends a byte through the terminal instead of a signal to the process, yet must end the
// same way. QuitKey and Exception are ordinary exits, so `signaled` stays false and `code` is the
// exit code.
INSTANTIATE_TEST_SUITE_P(
    Terminal, EndingSignals,
    ::testing::Values(by_signal("Interrupt", SIGINT), by_signal("Terminate", SIGTERM),
                      by_signal("HangUp", SIGHUP), by_signal("Quit", SIGQUIT),
                      by_signal("User1", SIGUSR1), by_signal("Alarm", SIGALRM),
                      SignalCase{"CtrlC", [](PtyTerminal& p) { p.send("\x03"); }, SIGINT, true},
                      SignalCase{"QuitKey", [](PtyTerminal& p) { p.send("Q"); }, 0},
                      SignalCase{"Exception", [](PtyTerminal& p) { p.send("X"); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalHangUp, ClosingThePtyEndsTheProgramWithoutSpinning) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // Closing the master side hangs the terminal up, so the kernel sends SIGHUP. The modes are not
  // compared here, as the terminal is gone.
  pty->close_master();
  const auto status = pty->wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->signaled);
  EXPECT_EQ(status->code, SIGHUP);
  const auto& u = status->usage;
  // Whole seconds are enough to catch a busy loop; the microseconds are left out, so the user and
  // the system time must each stay below one second.
  EXPECT_LT(u.ru_utime.tv_sec + u.ru_stime.tv_sec, 1);
}

// Everything the probe draws, compared with what it should show.
void expect_probe_screen(const PtyTerminal& pty) {
  // Needs a probe in UTF-8 with 16 colours and all attributes on one page. A failed ASSERT leaves
  // this function at the first wrong cell, which avoids hundreds of messages, but the calling test
  // goes on.
  for (int b = 0; b < 256; ++b) {
    ASSERT_EQ(byte_cell(pty, b).glyph, glyph_of(b)) << "byte " << b << "\n" << pty.screen_text();
  }
  for (int a = 0; a < 256; ++a) {
    ASSERT_EQ(pc_attr_sixteen(attr_cell(pty, a)), a) << "attr " << a;
  }
  EXPECT_EQ(pty.row_text(24).substr(0, 5), "ready");
  // The bottom right corner is checked by itself because writing there can make a terminal scroll.
  EXPECT_EQ(pty.cell(24, 79).glyph, U'#');
  EXPECT_EQ(pc_attr_sixteen(pty.cell(24, 79)), 0x1F);
}

TEST(TerminalSuspend, CtrlZRestoresTheModesAndFgRedraws) {
  // Ctrl-Z can stop the probe only when it runs under job control.
  auto pty = start_probe({.job_control = true});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  pty->send("\x1a");
  ASSERT_TRUE(pty->wait_stopped()) << pty->screen_text();
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  // Another program draws while this one is stopped.
  pty->inject_output("\x1b[?1049h\x1b[2J\x1b[Hanother program");
  // The injected clear has wiped "ready" off the emulated screen, so the wait after this can be
  // met only by a real redraw.
  pty->signal(SIGCONT);
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // The cursor is placed last, once everything is drawn again.
  ASSERT_TRUE(pty->wait_until([&] { return pty->cursor().row == 22 && pty->cursor().col == 0; }));
  expect_probe_screen(*pty);
  EXPECT_FALSE(same_modes(pty->modes(), pty->initial_modes()));
  pty->key(Key::kUp);  // keys are decoded as before
  EXPECT_TRUE(shows_keys(*pty, " 5"));
}

TEST(TerminalResize, TooSmallShowsANoticeAndTheRightSizeRedrawsExactly) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // resize takes rows first, while the notice names columns first: 20 rows by 60 columns reads as
  // 60x20.
  pty->resize(20, 60);
  ASSERT_TRUE(pty->wait_text(0, 0, "tabscope needs at least 80x24; this terminal is 60x20."))
      << pty->screen_text();
  EXPECT_TRUE(pty->wait_text(1, 0, "Ctrl-C quits.")) << pty->screen_text();
  pty->send("a");  // typed under the notice: acts on nothing
  // One column short of the minimum although there are rows enough, so the notice has to stay.
  pty->resize(25, 79);
  ASSERT_TRUE(pty->wait_until([&] { return notice_shown(*pty); })) << pty->screen_text();
  pty->resize(25, 80);
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  ASSERT_TRUE(pty->wait_until([&] { return pty->cursor().row == 22 && pty->cursor().col == 0; }))
      << pty->screen_text() << pty->cursor().row << "," << pty->cursor().col;
  expect_probe_screen(*pty);
  pty->send("b");
  // Only 98 may appear; a 97 before it would mean that the "a" typed under the notice had been
  // kept.
  EXPECT_TRUE(shows_keys(*pty, " 98"));
}

TEST(TerminalStart, WithoutATerminalItSaysSoOnOneLineAndExits1) {
  // The probe and the real program must refuse in the same words. Comparing all of both outputs
  // also shows that nothing else, such as an escape sequence, was written.
  for (const char* program : {TERM_PROBE, TABSCOPE_BIN}) {
    const PlainRun run = run_without_terminal({program});
    EXPECT_EQ(run.code, 1) << program;
    EXPECT_EQ(run.out, "") << program;
    EXPECT_EQ(run.err, "tabscope: standard input is not a terminal\n") << program;
  }
}

TEST(TerminalStart, StandardOutputElsewhereOrAnUnusableTypeExits1) {
  // In the first case sh sends only standard output away and execs the probe, which it gets as $0.
  // The message therefore still reaches the terminal through standard error, and the exit code is
  // the probe's own.
  struct Case {
    PtyOptions options;
    std::string message;
  } cases[] = {
      {{.argv = {"/bin/sh", "-c", "exec \"$0\" >/dev/null", TERM_PROBE}},
       "tabscope: standard output is not a terminal"},
      {{.argv = {TERM_PROBE}, .term = "no-such-terminal"},
       "tabscope: unknown terminal type \"no-such-terminal\""},
      {{.argv = {TERM_PROBE}, .term = "dumb"},
       "tabscope: terminal type \"dumb\" cannot move the cursor"},
      {{.argv = {TERM_PROBE}, .term = ""}, "tabscope: TERM is not set"},
  };
  for (const Case& c : cases) {
    PtyTerminal pty(c.options);
    const auto status = pty.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 1) << c.message;
    EXPECT_TRUE(pty.wait_text(0, 0, c.message)) << pty.screen_text();
  }
}

}  // namespace
}  // namespace tabscope::e2e
namespace tabscope::e2e {
namespace {
TEST(TerminalKeys, OutsideUtf8OnlyAsciiIsACharacter) {
  auto pty = start_probe({.lang = "C"});
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // The two bytes of é, a single key in UTF-8, count here as two keys without a character, 511
  // each.
  pty->send("a\xC3\xA9z");
  EXPECT_TRUE(shows_keys(*pty, " 97 511 511 122"));
}
}  // namespace
}  // namespace tabscope::e2e
namespace tabscope::e2e {
namespace {
TEST(TerminalKeys, InvalidUtf8IsSkipped) {
  auto pty = start_probe();
  ASSERT_TRUE(wait_ready(*pty)) << pty->screen_text();
  // E9h opens a three-byte character, but "z" cannot continue it. The broken byte gives no key at
  // all, not even 511, and the "z" must not be swallowed with it.
  pty->send("a\xE9z");
  EXPECT_TRUE(shows_keys(*pty, " 97 122"));
}
}  // namespace
}  // namespace tabscope::e2e
