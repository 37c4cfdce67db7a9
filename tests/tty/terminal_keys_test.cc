#include "tty/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// The key capabilities with a code of their own, the keypad's corners as the keys they
// stand for, and the function keys by number; every other name, or a near miss of one,
// is some other key.
TEST(TerminalKeys, KeyCapabilitiesGiveTheirCodes) {
  const std::pair<const char*, int> cases[] = {
      {"kcuu1", kKeyUp},
      {"kcud1", kKeyDown},
      {"kcub1", kKeyLeft},
      {"kcuf1", kKeyRight},
      {"kent", kKeyEnter},
      {"kpp", kKeyPageUp},
      {"ka3", kKeyPageUp},
      {"knp", kKeyPageDown},
      {"kc3", kKeyPageDown},
      {"khome", kKeyHome},
      {"ka1", kKeyHome},
      {"kend", kKeyEnd},
      {"kc1", kKeyEnd},
      {"kich1", kKeyInsert},
      {"kdch1", kKeyDelete},
      {"kbs", kKeyBackspace},
      {"kf1", kKeyFunction + 1},
      {"kf9", kKeyFunction + 9},
      {"kf10", kKeyFunction + 10},
      {"kf63", kKeyFunction + 63},
      {"kf0", kKeyOther},
      {"kf64", kKeyOther},
      {"kf01", kKeyOther},
      {"kf100", kKeyOther},
      {"kf1a", kKeyOther},
      {"kf", kKeyOther},
      {"kcuu", kKeyOther},
      {"kcuu11", kKeyOther},
      {"kb2", kKeyOther},
      {"kmous", kKeyOther},
      {"kclr", kKeyOther},
      {"cuu1", kKeyOther},
      {"k", kKeyOther},
      {"", kKeyOther},
      {"kcuu1kcuu1", kKeyOther},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(special_key_code(name), code) << name;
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
