#include "dbf/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tabscope {
namespace {

// The drivers named most often; the whole table of 256 bytes is held to dbfread's by
// tests/corpus/language_drivers.py, through the binary.
TEST(CodePage, DriverBytesNameTheirCodePages) {
  const std::pair<std::uint8_t, std::string_view> cases[] = {
      {0x00, ""},          {0x01, "cp437"},  {0x02, "cp850"},  {0x03, "cp1252"},
      {0x57, "cp1252"},    {0x1B, "cp437"},  {0x13, "cp932"},  {0x64, "cp852"},
      {0x65, "cp866"},     {0xC8, "cp1250"}, {0xC9, "cp1251"}, {0x04, "mac-roman"},
      {0x98, "mac-greek"}, {0xCC, "cp1257"}, {0x05, ""},       {0xFF, ""},
  };
  for (const auto& [driver, code_page] : cases) {
    EXPECT_EQ(code_page_for_driver(driver), code_page) << "driver " << std::hex << int{driver};
  }
}

struct CpgCase {
  std::string_view text;
  std::string_view code_page;
};

constexpr CpgCase kCpgCases[] = {
    {"UTF-8", "utf-8"},
    {"utf8\r\n", "utf-8"},
    {"\xEF\xBB\xBFUTF-8\n", "utf-8"},
    {"  1252 \t", "cp1252"},
    {"CP1252", "cp1252"},
    {"cp1251\n", "cp1251"},
    {"ANSI 1251", "cp1251"},
    {"windows-1250", "cp1250"},
    {"OEM 866", "cp866"},
    {"437", "cp437"},
    {"936", "cp936"},
    {"ISO-8859-1", "iso-8859-1"},
    {"iso8859-15", "iso-8859-15"},
    {"ISO_8859-2", "iso-8859-2"},
    {"88591", "iso-8859-1"},
    {"8859-5", "iso-8859-5"},
    {"8859-11", "iso-8859-11"},
    {"8859-13", "iso-8859-13"},
    {"iso-8859-16", "iso-8859-16"},
    {"01252", "cp1252"},  // five digits are still a code page's number
    {"Big5", "big5"},
    {"SHIFT_JIS", "shift_jis"},
    {"KOI8-R", "koi8-r"},
    // Not recognised: the language driver byte decides.
    {"", ""},
    {"  \r\n", ""},
    {"1234", ""},
    {"8859-12", ""},
    {"8859-17", ""},
    {"8859-0", ""},
    {"001252", ""},  // longer than any code page's number
    {"99999999999999999999", ""},
    {"UTF-16", ""},
    {"OEM", ""},
    {"SYSTEM", ""},
    {"1252 1251", ""},
    {"LDID/87", ""},
};

TEST(CodePage, CpgTextsNameTheirCodePage) {
  for (const CpgCase& c : kCpgCases) {
    EXPECT_EQ(code_page_for_cpg(c.text), c.code_page) << "cpg \"" << c.text << '"';
  }
}

// Each number a .cpg file may give is one the decoder knows under the name it is given;
// its neighbours, which no writer gives, are not code pages at all.
TEST(CodePage, EveryNumberedCodePageOfACpgIsDecoded) {
  constexpr int kNumbers[] = {437,  737,  775,  850,  852,  855,  857,  860,  861, 862,
                              863,  864,  865,  866,  869,  874,  932,  936,  949, 950,
                              1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  const std::set<int> numbers(std::begin(kNumbers), std::end(kNumbers));
  for (const int n : kNumbers) {
    const std::string name = "cp" + std::to_string(n);
    EXPECT_EQ(code_page_for_cpg(std::to_string(n)), name);
    EXPECT_TRUE(iconv_knows(name)) << name;
    for (const int other : {n - 1, n + 1}) {
      if (!numbers.count(other)) {
        EXPECT_EQ(code_page_for_cpg(std::to_string(other)), "") << other;
      }
    }
  }
}

TEST(CodePage, CpgWinsThenTheDriverByteThenTheDefault) {
  struct Case {
    std::optional<std::string> cpg;
    std::uint8_t driver;
    std::string_view name;
    EncodingSource from;
  };
  const Case cases[] = {
      {"UTF-8", 0x03, "utf-8", EncodingSource::kCpg},
      {"1251", 0x00, "cp1251", EncodingSource::kCpg},
      {"1251", 0xEE, "cp1251", EncodingSource::kCpg},
      {"gibberish", 0x03, "cp1252", EncodingSource::kLanguageDriver},
      {std::nullopt, 0x57, "cp1252", EncodingSource::kLanguageDriver},
      {std::nullopt, 0x65, "cp866", EncodingSource::kLanguageDriver},
      {std::nullopt, 0x00, "cp437", EncodingSource::kDefault},
      {"", 0x00, "cp437", EncodingSource::kDefault},
      {std::nullopt, 0xEE, "", EncodingSource::kLanguageDriver},
  };
  for (const Case& c : cases) {
    const TableEncoding got = choose_encoding(c.cpg, c.driver);
    EXPECT_EQ(got.name, c.name) << "driver " << int{c.driver};
    EXPECT_EQ(got.from, c.from) << "driver " << int{c.driver};
  }
}

TEST(CodePage, SourcesHaveTheirJsonWords) {
  EXPECT_EQ(encoding_source_name(EncodingSource::kCpg), "cpg");
  EXPECT_EQ(encoding_source_name(EncodingSource::kLanguageDriver), "language driver");
  EXPECT_EQ(encoding_source_name(EncodingSource::kDefault), "default");
}

struct DecodeCase {
  std::string_view code_page;
  std::string_view bytes;
  std::string_view utf8;
};

// Checked against Python's codecs with errors="replace".
constexpr DecodeCase kDecodeCases[] = {
    {"cp1252", "NAM\xE9", "NAM\u00E9"},
    {"cp1252", "A\x81Z", "A\uFFFDZ"},  // 81h is undefined in cp1252
    {"cp437", "NAM\xE9", "NAM\u0398"},
    {"cp437", "\x82", "\u00E9"},
    {"cp437", "\x01", "\x01"},  // a control byte stays one, as in Python
    {"cp850", "\x9B", "\u00F8"},
    {"cp852", "\xA5", "\u0105"},
    {"cp860", "\x84", "\u00E3"},
    {"cp861", "\x8C", "\u00F0"},
    {"cp863", "\x84", "\u00C2"},
    {"cp865", "\x9B", "\u00F8"},
    {"cp866", "\x80\xAF", "\u0410\u043F"},
    {"cp737", "\x98", "\u03B1"},
    {"cp857", "\x9E", "\u015E"},
    {"cp874", "\xA1", "\u0E01"},
    {"cp932", "\x82\xA0", "\u3042"},
    {"cp932", "A\x82", "A\uFFFD"},    // a lead byte cut off at the end
    {"cp932", "\x82 B", "\uFFFD B"},  // a lead byte without its trail byte
    {"cp932", "\x82\xA0\x82", "\u3042\uFFFD"},
    {"cp936", "\xB1\xE2", "\u6241"},
    {"cp949", "\xB0\xA1", "\uAC00"},
    {"cp950", "\xA4\xA4", "\u4E2D"},
    {"cp1250", "\xB9", "\u0105"},
    {"cp1251", "\xC8\xCC\xDF", "\u0418\u041C\u042F"},
    {"cp1253", "\xE1", "\u03B1"},
    {"cp1254", "\xF0", "\u011F"},
    {"cp1255", "\xE0", "\u05D0"},
    {"cp1256", "\xC7", "\u0627"},
    {"cp1257", "\xE0", "\u0105"},
    {"mac-roman", "\x8E", "\u00E9"},
    {"mac-cyrillic", "\x80", "\u0410"},
    {"mac-latin2", "\x84", "\u0104"},
    {"mac-greek", "\xE1", "\u03B1"},
    {"mac-greek", "A\x80\xFF", "A\u00C4\u00AD"},
    {"utf-8", "NAM\xC3\xA9", "NAM\u00E9"},
    {"utf-8", "\xC3", "\uFFFD"},
    {"utf-8", "\xFFX", "\uFFFDX"},
    // Past U+10FFFF (iconv passes these on): each byte is no character.
    {"utf-8", "A\xF6\x99\x99\x99", "A\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf-8",
     "\xF4\x90\x80\x80"
     "B",
     "\uFFFD\uFFFD\uFFFD\uFFFDB"},
    {"iso-8859-1", "\xE9", "\u00E9"},
    {"iso-8859-15", "\xA4", "\u20AC"},
    // No code page, or one nobody knows: cp437.
    {"", "NAM\xE9", "NAM\u0398"},
    {"no-such-code-page", "NAM\xE9", "NAM\u0398"},
    {"cp1252", "", ""},
    {"cp1252", "PLAIN_NAME", "PLAIN_NAME"},
};

TEST(CodePage, TextDecodesToUtf8WithReplacementForWhatIsUndefined) {
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(decode_text(c.bytes, c.code_page), c.utf8) << c.code_page << ' ' << c.bytes;
  }
}

// One decoder for all the texts of a code page, one after another, decodes each as if it
// were alone: nothing carries from one text to the next (a cut sequence, a letter held
// back for a combining mark).
TEST(CodePage, ADecoderKeptForManyTextsDecodesEachAlone) {
  for (const std::string_view code_page : {"cp932", "cp1255", "cp1252", "mac-greek", "x"}) {
    TextDecoder decoder(code_page);
    for (int round = 0; round < 2; ++round) {
      for (const DecodeCase& c : kDecodeCases) {
        EXPECT_EQ(decoder.decode(c.bytes), decode_text(c.bytes, code_page))
            << code_page << ' ' << c.bytes;
      }
    }
  }
  TextDecoder hebrew("cp1255");
  EXPECT_EQ(hebrew.decode("\xE0"), "\u05D0");
  EXPECT_EQ(hebrew.decode("\xE0\xC4"), decode_text("\xE0\xC4", "cp1255"));
  EXPECT_EQ(hebrew.decode("A"), "A");
}

// Each code page the driver table names is one the decoder knows: a misspelt name would
// silently decode as cp437.
TEST(CodePage, EveryCodePageOfTheDriverTableIsDecoded) {
  std::set<std::string_view> decoded;
  for (const DecodeCase& c : kDecodeCases) decoded.insert(c.code_page);
  for (int byte = 1; byte < 256; ++byte) {
    const std::string_view code_page = code_page_for_driver(static_cast<std::uint8_t>(byte));
    if (!code_page.empty()) {
      EXPECT_TRUE(decoded.count(code_page)) << code_page << " has no decoding case";
    }
  }
}

// A text is kept as it is only when no byte of it is 80h or above, wherever that byte
// stands (the check goes eight bytes at a time); one that is not is decoded as before.
TEST(CodePage, OnlyAsciiIsKeptWithoutDecoding) {
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string text(length, 'A');
    if (length > 0) text[0] = '\x00';
    if (length > 1) text[length - 1] = '\x7F';
    EXPECT_TRUE(TextDecoder::keeps(text)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string high = text;
      high[at] = '\x80';
      EXPECT_FALSE(TextDecoder::keeps(high)) << length << ' ' << at;
    }
  }
  for (const DecodeCase& c : kDecodeCases) {
    TextDecoder decoder(c.code_page);
    if (TextDecoder::keeps(c.bytes)) {
      EXPECT_EQ(c.utf8, c.bytes) << c.code_page;
    } else {
      EXPECT_EQ(decoder.decode(c.bytes), c.utf8) << c.code_page << ' ' << c.bytes;
    }
  }
}

TEST(CodePage, LongTextIsDecodedWhole) {
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    bytes += "\xE9x";
    expected += "\u00E9x";
  }
  EXPECT_EQ(decode_text(bytes, "cp1252"), expected);
}

}  // namespace
}  // namespace tabscope
