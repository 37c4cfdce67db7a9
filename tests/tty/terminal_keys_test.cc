#include "tty/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/keys.h"

namespace tabscope {
namespace {

TEST(Utf8Keys, BytesMakeCodePage437KeysAndBrokenSequencesAreDropped) {
  struct Case {
    std::string bytes;
    std::vector<int> codes;
  } cases[] = {
      {"a", {'a'}},
      {"\r", {kKeyEnter}},
      {"\xC3\xA9", {0x82}},           // é
      {"\xE2\x95\x94", {0xC9}},       // ╔
      {"\xE2\x82\xAC", {kKeyOther}},  // € has no byte
      {"\xF0\x9F\x98\x80", {kKeyOther}},
      {"\xE9z", {'z'}},  // a Latin-1 byte: dropped, z kept
      {"\x80\xBF"
       "b",
       {'b'}},                   // stray continuation bytes
      {"\xC3\xC3\xA9", {0x82}},  // a lead byte cut short by another
      {"\xC0\xAF"
       "c",
       {'c'}},                       // never a lead byte
      {"\xE0\x80\x81x", {'x'}},      // overlong: not Ctrl-A
      {"\xED\xA0\x80y", {'y'}},      // a surrogate: no key
      {"\xF4\x90\x80\x80w", {'w'}},  // above U+10FFFF: no key
  };
  for (const Case& c : cases) {
    Utf8Keys keys;
    std::vector<int> got;
    for (unsigned char b : c.bytes) {
      const KeyRead read = keys.feed(b);
      if (read.kind == KeyRead::kKey) got.push_back(read.code);
    }
    EXPECT_EQ(got, c.codes) << testing::PrintToString(c.bytes);
  }
}

// A character already decoded (a byte outside UTF-8, a whole UTF-8 character), in either
// locale.
TEST(TerminalKeys, TypedCharactersBecomeTheirCodes) {
  struct Case {
    char32_t ch;
    bool utf8;
    int code;
  } cases[] = {
      {U'\r', true, kKeyEnter},
      {U'\n', false, kKeyEnter},
      {U'a', false, 'a'},
      {0x1B, true, kKeyEscape},
      {0x05, true, kKeyUp},
      {U'é', true, 0x82},
      {U'é', false, kKeyOther},
      {U'€', true, kKeyOther},
      {U'½', true, 0xAB},
      // The glyphs of control bytes, typed or pasted: no control keys.
      {U'←', true, kKeyOther},
      {U'♪', true, kKeyOther},
      {U'↑', true, kKeyOther},
      {U'♣', true, kKeyOther},
      {U'◘', true, kKeyOther},
      {U'⌂', true, kKeyOther},
      {0xA0, true, 0xFF},
  };
  for (const Case& c : cases) {
    const KeyRead read = decode_character(c.ch, c.utf8);
    EXPECT_EQ(read.kind, KeyRead::kKey);
    EXPECT_EQ(read.code, c.code) << "U+" << std::hex << int(c.ch);
  }
}

}  // namespace
}  // namespace tabscope
