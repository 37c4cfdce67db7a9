#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabscope {
namespace {

TEST(Utf8, DecodesOnlyShortestFormsOfScalarValues) {
  struct Case {
    std::string bytes;
    Utf8Decode::Kind kind;
    char32_t code_point;
    // For broken input this is the length of the part that was still valid, at least 1: E2 82
    // before a z gives 2, but E0 80 AF gives 1, since 80h may not follow E0h. For input cut short
    // it counts the bytes that are there, so empty text gives 0.
    std::size_t length;
  } cases[] = {
      {"A", Utf8Decode::kChar, U'A', 1},
      {std::string(1, '\0'), Utf8Decode::kChar, 0, 1},
      {"\x7F", Utf8Decode::kChar, 0x7F, 1},
      {"\xC2\x80", Utf8Decode::kChar, 0x80, 2},
      {"\xC3\xA9z", Utf8Decode::kChar, U'é', 2},
      {"\xDF\xBF", Utf8Decode::kChar, 0x7FF, 2},
      {"\xE0\xA0\x80", Utf8Decode::kChar, 0x800, 3},
      {"\xE2\x95\x94", Utf8Decode::kChar, U'╔', 3},
      {"\xED\x9F\xBF", Utf8Decode::kChar, 0xD7FF, 3},
      {"\xEE\x80\x80", Utf8Decode::kChar, 0xE000, 3},
      {"\xEF\xBF\xBF", Utf8Decode::kChar, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", Utf8Decode::kChar, 0x10000, 4},
      {"\xF0\x9F\x98\x80", Utf8Decode::kChar, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", Utf8Decode::kChar, 0x10FFFF, 4},
      // Overlong forms.
      {"\xC0\xAF", Utf8Decode::kInvalid, 0, 1},
      {"\xC1\xBF", Utf8Decode::kInvalid, 0, 1},
      {"\xE0\x80\xAF", Utf8Decode::kInvalid, 0, 1},
      {"\xE0\x9F\xBF", Utf8Decode::kInvalid, 0, 1},
      {"\xF0\x80\x80\xAF", Utf8Decode::kInvalid, 0, 1},
      {"\xF0\x8F\xBF\xBF", Utf8Decode::kInvalid, 0, 1},
      // Surrogates, and values above 10FFFFh.
      {"\xED\xA0\x80", Utf8Decode::kInvalid, 0, 1},
      {"\xED\xBF\xBF", Utf8Decode::kInvalid, 0, 1},
      {"\xF4\x90\x80\x80", Utf8Decode::kInvalid, 0, 1},
      {"\xF5\x80\x80\x80", Utf8Decode::kInvalid, 0, 1},
      {"\xFF", Utf8Decode::kInvalid, 0, 1},
      // Stray continuation bytes, and sequences broken after a valid part.
      {"\x80", Utf8Decode::kInvalid, 0, 1},
      {"\xBF\x80", Utf8Decode::kInvalid, 0, 1},
      {"\xC3z", Utf8Decode::kInvalid, 0, 1},
      {"\xE2\x82z", Utf8Decode::kInvalid, 0, 2},
      {"\xF0\x9F\x98z", Utf8Decode::kInvalid, 0, 3},
      {"\xE2\xC3\xA9", Utf8Decode::kInvalid, 0, 1},
      // Cut short by the end of the text.
      {"", Utf8Decode::kIncomplete, 0, 0},
      {"\xC3", Utf8Decode::kIncomplete, 0, 1},
      {"\xE2\x82", Utf8Decode::kIncomplete, 0, 2},
      {"\xF0\x9F\x98", Utf8Decode::kIncomplete, 0, 3},
  };
  for (const Case& c : cases) {
    const Utf8Decode d = decode_utf8(c.bytes);
    EXPECT_EQ(d.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    // The 0 in the rows of the other kinds only fills the field and is not compared.
    if (c.kind == Utf8Decode::kChar) {
      EXPECT_EQ(d.code_point, c.code_point) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  // The values sit on both sides of each change of length, such as 7Fh and 80h or FFFFh and
  // 10000h, and on both sides of the surrogates, D7FFh and E000h.
  for (const char32_t cp : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0x2554u, 0xD7FFu,
                            0xE000u, 0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
    const std::string bytes = utf8_encode(cp);
    const Utf8Decode d = decode_utf8(bytes);
    EXPECT_EQ(d.kind, Utf8Decode::kChar) << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(d.code_point, cp);
    EXPECT_EQ(d.length, bytes.size());
  }
  EXPECT_EQ(utf8_encode(0xE9), "\xC3\xA9");
  EXPECT_EQ(utf8_encode(0x2554), "\xE2\x95\x94");
  // No scalar value: never written as the bytes the decoder refuses.
  EXPECT_EQ(utf8_encode(0xD800), "\xEF\xBF\xBD");
  // One past the last code point, 10FFFFh. Like the surrogate above it is written as EF BF BD, the
  // bytes of U+FFFD.
  EXPECT_EQ(utf8_encode(0x110000), "\xEF\xBF\xBD");
}

// A byte that breaks a sequence is not lost with it but is looked at afresh. In C3 C3 A9 the
// second C3h ends the first sequence and starts its own, which A9h completes.
TEST(Utf8, ReaderTakesBytesOneAtATimeAndDropsBrokenSequences) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"a", U"a"},
      {"\xC3\xA9", U"é"},
      {"\xE2\x95\x94", U"╔"},
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
      {"\xE9z", U"z"},  // a Latin-1 byte: dropped, z kept
      {"\x80\xBF"
       "b",
       U"b"},                  // stray continuation bytes
      {"\xC3\xC3\xA9", U"é"},  // a lead byte cut short by another
      {"\xC0\xAF"
       "c",
       U"c"},                       // never a lead byte
      {"\xE0\x80\x81x", U"x"},      // overlong U+0001: no character at all
      {"\xED\xA0\x80y", U"y"},      // a surrogate
      {"\xF4\x90\x80\x80w", U"w"},  // above U+10FFFF
      {"\xE2\x82"
       "A\xC3\xA9",
       U"Aé"},  // cut short by a character
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that no unfinished sequence carries over into the next.
    Utf8Reader reader;
    std::u32string got;
    // Unsigned, because as a plain char the bytes from 80h up could be negative.
    for (const unsigned char b : c.bytes) {
      // A character comes out with its last byte: for E2 95 94 the first two calls give nothing
      // and the third gives U+2554.
      if (const auto ch = reader.feed(b)) got.push_back(*ch);
    }
    EXPECT_EQ(got, c.chars) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, ReaderForgetsAnUnfinishedCharacterOnReset) {
  Utf8Reader reader;
  EXPECT_FALSE(reader.feed(0xE2));
  EXPECT_FALSE(reader.feed(0x95));
  // Without the reset, the 94h that follows would complete E2 95 to U+2554.
  reader.reset();
  EXPECT_FALSE(reader.feed(0x94));  // a continuation byte alone now: dropped
  // The dropped byte leaves nothing behind, so the next character is read normally.
  EXPECT_EQ(reader.feed('q'), std::optional<char32_t>(U'q'));
}

// A byte of 80h or above is seen in any place of a text of any length, the words read
// whole and the overlapping last one alike.
TEST(Utf8, IsAsciiSeesAHighByteAnywhere) {
  for (std::size_t size = 0; size <= 24; ++size) {
    const std::string plain(size, 'a');
    EXPECT_TRUE(is_ascii(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string high = plain;
      high[at] = '\x80';
      EXPECT_FALSE(is_ascii(high)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace tabscope
