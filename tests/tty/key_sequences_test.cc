#include "tty/key_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/keys.h"
#include "tty/terminfo.h"

namespace tabscope {

// Found by the test framework next to the type.
void PrintTo(const InputPiece& p, std::ostream* os) {
  *os << (p.kind == InputPiece::kKey ? "key " : "byte ") << p.value;
}

namespace {

constexpr int kF1 = kKeyFunction + 1;

// A key table as terminfo gives one: xterm's application cursor keys and Page Up, the
// linux console's F1, keypad Enter, and DEL for Backspace.
std::vector<NamedSequence> table() {
  // The table holds names that general rules for sequences could miss or cut wrongly: "\x1b[[A"
  // has a second bracket where a CSI sequence would end, and "\x1b[<" is only the start of a
  // longer report.
  return {{"\x1bOA", kKeyUp},      {"\x1bOB", kKeyDown},  {"\x1b[5~", kKeyPageUp},
          {"\x1b[[A", kF1},        {"\x1bOM", kKeyEnter}, {"\x7f", kKeyBackspace},
          {"\x1b[3~", kKeyDelete}, {"\x1b[<", kKeyOther}};  // xterm's kmous, the start of its SGR
                                                            // mouse reports
}

InputPiece key(int code) {
  return {InputPiece::kKey, code};
}

std::vector<InputPiece> bytes(const std::string& text) {
  std::vector<InputPiece> out;
  // Going through unsigned char keeps bytes such as 0xc3 at 195; a signed char would make them
  // negative.
  for (unsigned char c : text) out.push_back({InputPiece::kByte, c});
  return out;
}

std::vector<InputPiece> operator+(std::vector<InputPiece> a, const std::vector<InputPiece>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  std::vector<std::string> reads;  // the bytes of each read, in order
  bool pause_after = false;        // no more bytes came in time after the last read
  std::vector<InputPiece> want;
};

// The cases also fix where a sequence ends. An X10 mouse report takes three bytes after "\x1b[M"
// whatever they are, even an escape or a carriage return. A control string runs to BEL or to
// escape and backslash. A control byte inside a CSI sequence ends it and is still delivered, as
// "\x1b[1\r" shows.
TEST(KeySequences, EveryBurstThatBeginsWithEscapeIsOneKey) {
  const InputPiece other = key(kKeyOther);
  const Case cases[] = {
      {"Characters", {"ab\r"}, false, bytes("ab\r")},
      {"NamedArrow", {"\x1bOA"}, false, {key(kKeyUp)}},
      {"NamedOutsideTheShapes", {"\x1b[[A"}, false, {key(kF1)}},
      {"NamedControlByte", {"\x7f"}, false, {key(kKeyBackspace)}},
      {"UnnamedCsi", {"\x1b[99~"}, false, {other}},
      {"CtrlArrow", {"\x1b[1;5A"}, false, {other}},
      {"FocusInAndOut", {"\x1b[I\x1b[O"}, false, {other, other}},
      {"BracketedPaste",
       {"\x1b[200~hi\x1b[201~"},
       false,
       std::vector{other} + bytes("hi") + std::vector{other}},
      {"ModifyOtherKeys", {"\x1b[27;5;99~"}, false, {other}},
      {"CsiU", {"\x1b[99;5u"}, false, {other}},
      {"UnnamedSs3", {"\x1bOP"}, false, {other}},
      {"AltLetter", {"\x1bx"}, false, {other}},
      {"AltUtf8Letter", {"\x1b\xc3\xa9z"}, false, std::vector{other} + bytes("z")},
      {"AltArrow", {"\x1b\x1bOA"}, false, {other}},
      {"TitleReport", {"\x1b]l title\x1b\\z"}, false, std::vector{other} + bytes("z")},
      {"BelTerminatedString", {"\x1b]11;rgb:0/0/0\x07"}, false, {other}},
      {"ControlInsideCsi", {"\x1b[1\r"}, false, std::vector{other} + bytes("\r")},
      {"TypedAhead",
       {"ab\x1bOAc\x1bOB\r\x1b[5~z"},
       false,
       bytes("ab") + std::vector{key(kKeyUp)} + bytes("c") + std::vector{key(kKeyDown)} +
           bytes("\r") + std::vector{key(kKeyPageUp)} + bytes("z")},
      {"SplitAcrossReads", {"\x1b[", "5", "~x"}, false, std::vector{key(kKeyPageUp)} + bytes("x")},
      {"SplitUtf8AfterAlt", {"\x1b\xc3", "\xa9"}, false, {other}},
      {"LoneEscape", {"\x1b"}, true, {key(kKeyEscape)}},
      {"EscapeThenAPause", {"a\x1b"}, true, bytes("a") + std::vector{key(kKeyEscape)}},
      {"CutShortCsi", {"\x1b[12"}, true, {other}},
      {"CutShortNamed", {"\x1bO"}, true, {other}},
      {"EscapeEscape", {"\x1b\x1b"}, true, {other}},
      {"UnterminatedString", {"\x1bPq#0"}, true, {other}},
      {"NamedPrefixThenShape", {"\x1b[["}, true, {other}},
      {"SgrMouse", {"\x1b[<0;12;5Mx"}, false, std::vector{other} + bytes("x")},
      {"SgrMouseSplitAfterTheNamedStart", {"\x1b[<0;", "12;5M"}, false, {other}},
      {"SgrMouseSplitAtTheNamedStart", {"\x1b[<", "0;12;5m"}, false, {other}},
      {"X10Mouse", {"\x1b[M N%x"}, false, std::vector{other} + bytes("x")},
      {"X10MouseOfControlBytes", {"\x1b[M\x7f\x1b\r"}, false, {other}},
      {"X10MouseSplit", {"\x1b[M", " N", "%"}, false, {other}},
      {"X10MouseCutShort", {"\x1b[M "}, true, {other}},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that bytes held by a failed case cannot spill into the next.
    KeySequences keys(table(), true);
    std::vector<InputPiece> got;
    for (const std::string& read : c.reads) keys.feed(read, got);
    if (c.pause_after) {
      // Checked before the flush, since flush() empties what is held and would hide a sequence
      // given out too early.
      EXPECT_TRUE(keys.waiting()) << c.name;
      keys.flush(got);
    }
    EXPECT_FALSE(keys.waiting()) << c.name;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// A control byte is a key only where the table names it with a code (the first entry
// for it counts); ESC [ M begins a mouse report unless the table gives it a code of its
// own.
TEST(KeySequences, TheTableDecidesControlBytesAndTheMouseOpening) {
  struct TableCase {
    const char* name;
    std::vector<NamedSequence> table;
    std::string read;
    std::vector<InputPiece> want;
  };
  const TableCase cases[] = {
      {"ControlBytes",
       {{"\x08", kKeyBackspace}, {"\x08", kKeyLeft}, {"\x1f", kKeyOther}, {"\x01", kKeyHome}},
       "\x08\x1f\x7f\x01\x02",
       std::vector{key(kKeyBackspace)} + bytes("\x1f\x7f") + std::vector{key(kKeyHome)} +
           bytes("\x02")},
      {"MouseOpeningAsAKey",
       {{"\x1b[M", kKeyInsert}},
       "\x1b[Mabc",
       std::vector{key(kKeyInsert)} + bytes("abc")},
      {"MouseOpeningNamedWithoutACode",
       {{"\x1b[M", kKeyOther}},
       "\x1b[Mabcd",
       std::vector{key(kKeyOther)} + bytes("d")},
      {"FirstEntryOfTheMouseOpening",
       {{"\x1b[M", kKeyOther}, {"\x1b[M", kKeyInsert}},
       "\x1b[Mabcd",
       std::vector{key(kKeyOther)} + bytes("d")},
  };
  for (const TableCase& c : cases) {
    KeySequences keys(c.table, true);
    std::vector<InputPiece> got;
    keys.feed(c.read, got);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(KeySequences, BytesThatMayGrowWaitAndNothingComesOutMeanwhile) {
  KeySequences keys(table(), true);
  std::vector<InputPiece> got;
  for (const char* part : {"\x1b", "[", "3"}) {
    // "\x1b[3" could still become Delete, so neither the escape nor the bracket may be given out
    // before the tilde settles it.
    keys.feed(part, got);
    EXPECT_TRUE(keys.waiting()) << part;
    EXPECT_EQ(got, std::vector<InputPiece>{}) << part;
  }
  keys.feed("~", got);
  EXPECT_FALSE(keys.waiting());
  EXPECT_EQ(got, std::vector{key(kKeyDelete)});
}

// However long an unfinished sequence grows and however it is split, it is one key,
// and only a few bytes of it are kept back; the characters after it are characters.
TEST(KeySequences, AnOverlongSequenceIsOneKeyKeptShort) {
  struct Long {
    const char* name;
    std::string opening;
    std::string filler;  // repeated
    std::string end;     // split from the rest after its first byte
  } cases[] = {
      {"Csi", "\x1b[", "1;", "~"},
      {"ControlStringEndingInBel", "\x1b]", "a", "\x07"},
      {"ControlStringEndingInStringTerminator", "\x1b]", "a", "\x1b\\"},
      {"AltCsi", "\x1b\x1b[", "9", "A"},
  };
  for (const Long& c : cases) {
    KeySequences keys(table(), true);
    std::vector<InputPiece> got;
    keys.feed(c.opening, got);
    std::string chunk;
    for (int i = 0; i < 1000; ++i) chunk += c.filler;
    // A hundred chunks of a thousand fillers make 200,000 bytes for the Csi case, all still one
    // unfinished key.
    for (int i = 0; i < 100; ++i) {
      keys.feed(chunk, got);
      EXPECT_TRUE(keys.waiting()) << c.name;
    }
    // For the string terminator this leaves the escape at the end of one read and the backslash at
    // the start of the next. The other ends are one byte long, so the second read is just the z,
    // which must come out as a character.
    keys.feed(c.end.substr(0, 1), got);
    keys.feed(c.end.substr(1) + "z", got);
    EXPECT_FALSE(keys.waiting()) << c.name;
    EXPECT_EQ(got, std::vector{key(kKeyOther)} + bytes("z")) << c.name;
  }
}

// The keys of real entries, a hundred in some: each sequence is its own key, with the
// code the table gives it, and each of its beginnings waits for the rest.
TEST(KeySequences, EveryKeyOfARealEntryIsFoundAndItsBeginningsWait) {
  for (const char* term : {"xterm-256color", "screen", "linux", "rxvt-unicode", "vt100"}) {
    const std::optional<TerminfoEntry> entry = load_terminfo(term);
    ASSERT_TRUE(entry) << term;
    for (const NamedSequence& named : entry->keys) {
      if (named.bytes.size() < 2 || named.bytes[0] != '\x1b') continue;
      KeySequences keys(entry->keys, true);
      std::vector<InputPiece> got;
      for (std::size_t length = 1; length < named.bytes.size(); ++length) {
        keys.feed(named.bytes.substr(length - 1, 1), got);
        EXPECT_TRUE(keys.waiting()) << term << " " << named.bytes.substr(1) << " " << length;
      }
      keys.feed(named.bytes.substr(named.bytes.size() - 1), got);
      // A key whose shape is unfinished (the mouse's opening, rxvt's ESC [ 3 $) waits for
      // the escape delay too.
      if (keys.waiting()) keys.flush(got);
      EXPECT_EQ(got, std::vector{key(named.code)}) << term << " " << named.bytes.substr(1);
    }
  }
}

TEST(KeySequences, OutsideUtf8AnAltCharacterIsOneByte) {
  KeySequences keys(table(), false);
  std::vector<InputPiece> got;
  // In UTF-8 0xe9 would open a three-byte character; here it is complete, and the z after it is
  // typed text.
  keys.feed("\x1b\xe9z", got);
  EXPECT_EQ(got, std::vector{key(kKeyOther)} + bytes("z"));
}

}  // namespace
}  // namespace tabscope
