// Key sequences as terminals send them, written raw to the pty: each is one key. One the
// terminfo entry names gives its code; any other (mouse reports too) one code that only
// the page wait takes, never Escape and never stray characters, in term_probe and in the
// real program at the picker, the page wait and the reply. So does a typed character
// whose glyph is that of a control byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/pty_terminal.h"

namespace tabscope::e2e {
namespace {

struct Sequence {
  const char* name;
  std::string bytes;
  std::string term = "xterm-256color";
};

void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

// Sequences no entry names, each as one terminal or another sends it.
const Sequence kUnnamed[] = {
    {"Csi99", "\x1b[99~"},
    {"FocusIn", "\x1b[I"},
    {"FocusOut", "\x1b[O"},
    {"AltX", "\x1bx"},
    {"PasteStart", "\x1b[200~"},
    {"PasteEnd", "\x1b[201~"},
    {"ModifyOtherKeys", "\x1b[27;5;99~"},
    {"CsiU", "\x1b[99;5u"},
    {"CtrlUp", "\x1b[1;5A"},
    {"AltUp", "\x1b\x1bOA"},
    {"F1Ss3OnXtermMono", "\x1bOP", "xterm-mono"},
    {"SgrMouse", "\x1b[<0;12;5M"},
    {"X10MouseClickInColumn46", "\x1b[M N%"},
    // Characters typed or pasted whose glyphs are those of control bytes.
    {"GlyphOfEscape", "←"},
    {"GlyphOfEnter", "♪"},
    {"GlyphOfDown", "↑"},
    {"GlyphOfUp", "♣"},
    {"GlyphOfBackspace", "◘"},
    {"GlyphOfRubout", "⌂"},
};

std::unique_ptr<PtyTerminal> start_probe(const std::string& term) {
  return std::make_unique<PtyTerminal>(PtyOptions{.argv = {TERM_PROBE}, .term = term});
}

// The codes the probe has shown on its key row.
std::string keys_shown(const PtyTerminal& pty) {
  const std::string row = pty.row_text(20);
  return row.rfind("keys:", 0) == 0 ? trimmed(row.substr(5)) : "(no key row)";
}

::testing::AssertionResult probe_shows(PtyTerminal& pty, const std::string& want) {
  if (pty.wait_until([&] { return keys_shown(pty) == want; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "keys \"" << keys_shown(pty) << "\", want \"" << want << "\"";
}

class UnnamedSequence : public ProgramTest, public ::testing::WithParamInterface<Sequence> {};

// The probe reads the sequence and a letter after it as exactly two keys.
TEST_P(UnnamedSequence, IsOneKeyOfNoUse) {
  auto pty = start_probe(GetParam().term);
  ASSERT_TRUE(pty->wait_text(24, 0, "ready")) << pty->screen_text();
  pty->send(GetParam().bytes + "a");
  EXPECT_TRUE(probe_shows(*pty, "511 97"));
  pty->send("Q");
  EXPECT_EQ(exit_code(*pty), 0);
}

// `n` numeric fields F1 ... Fn.
std::vector<ShownField> numbered(int n) {
  std::vector<ShownField> fields;
  for (int k = 1; k <= n; ++k) fields.push_back({"F" + std::to_string(k), 'N', 4});
  return fields;
}

// The picker ignores it (a Down after it moves the bar), the page wait takes it as one
// key (one page on), the reply ignores it (an N after it ends the program).
TEST_P(UnnamedSequence, ActsOnNothingButThePageWait) {
  const Sequence& seq = GetParam();
  const Scheme& scheme = seq.term == "xterm-mono" ? kMonoScheme : kColorScheme;
  set_terminal(seq.term, "C.UTF-8");
  add_table("A.DBF", numbered(120));
  add_table("B.DBF", numbered(120));
  ASSERT_TRUE(start(scheme));
  const std::vector<std::string> names = dbf_names(dir());

  pty().send(seq.bytes);
  pty().key(Key::kDown);
  ASSERT_TRUE(wait_for_screen(pty(), picker_screen(scheme, names, 0, 1), scheme.look));

  pty().key(Key::kEnter);
  const ShownTable table{names[1], numbered(120), 0};
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(scheme, table, 1), scheme.look));
  pty().send(seq.bytes);
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(scheme, table, 2), scheme.look));
  // One key more: the last page, with the reply field still empty.
  pty().send("x");
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(scheme, table, 3), scheme.look));

  pty().send(seq.bytes + "n");
  expect_exit(0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, UnnamedSequence, ::testing::ValuesIn(kUnnamed),
                         [](const auto& info) { return std::string(info.param.name); });

// Mouse reports that the terminal's reads cut in two are one key each, also where the
// cut falls after the start the entry names (xterm's kmous, ESC [ <). The burst goes out
// in one write and the program reads it 512 bytes at a time: the first read ends in the
// middle of a report.
TEST(MouseReports, CutByAReadAreOneKeyEach) {
  const std::string report = "\x1b[<0;10;10M";
  const std::string lead(11, 'b');
  std::string burst = lead;
  for (int i = 0; i < 60; ++i) burst += report;
  ASSERT_EQ((511 - lead.size()) % report.size(), 5u);  // the read ends after "ESC [ < 0 ;"
  auto pty = start_probe("xterm-256color");
  ASSERT_TRUE(pty->wait_text(24, 0, "ready")) << pty->screen_text();
  pty->send(burst + "a");
  ASSERT_TRUE(pty->wait_until([&] { return keys_shown(*pty).ends_with(" 97"); }))
      << pty->screen_text();
  EXPECT_EQ(trimmed(pty->row_text(19)), "count: 72");
  EXPECT_TRUE(keys_shown(*pty).ends_with("511 511 97")) << keys_shown(*pty);
  pty->send("Q");
  EXPECT_EQ(exit_code(*pty), 0);
}

// Sequences the entry names give their keys, also where they do not fit the shapes of
// the others (the linux console's F1), and keys typed after them come in order.
TEST(NamedSequence, GivesItsKey) {
  struct Case {
    Sequence seq;
    std::string want;
  } cases[] = {
      {{"XtermF1", "\x1bOP"}, "265 97"},
      {{"XtermMonoF1", "\x1b[11~", "xterm-mono"}, "265 97"},
      {{"LinuxF1", "\x1b[[A", "linux"}, "265 97"},
      {{"LinuxUp", "\x1b[A", "linux"}, "5 97"},
      {{"Vt100KeypadEnter", "\x1bOM", "vt100"}, "13 97"},
  };
  for (const Case& c : cases) {
    auto pty = start_probe(c.seq.term);
    ASSERT_TRUE(pty->wait_text(24, 0, "ready")) << c.seq.name << "\n" << pty->screen_text();
    pty->send(c.seq.bytes + "a");
    EXPECT_TRUE(probe_shows(*pty, c.want)) << c.seq.name;
    pty->send("Q");
    EXPECT_EQ(exit_code(*pty), 0) << c.seq.name;
  }
}

// Escape and a character typed apart are two keys; Escape and a sequence in one burst
// are the sequence's key with Alt.
TEST(LoneEscape, StaysEscapeWhenTheNextKeyComesLater) {
  auto pty = start_probe("xterm-256color");
  ASSERT_TRUE(pty->wait_text(24, 0, "ready")) << pty->screen_text();
  pty->send("\x1b");
  ASSERT_TRUE(probe_shows(*pty, "27"));
  pty->send("x");
  EXPECT_TRUE(probe_shows(*pty, "27 120"));
  pty->send("Q");
  EXPECT_EQ(exit_code(*pty), 0);
}

}  // namespace
}  // namespace tabscope::e2e
