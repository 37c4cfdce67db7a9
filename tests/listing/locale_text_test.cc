#include "listing/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tabscope {
namespace {

TEST(LocaleText, EachCharacterTheCharsetHasElseAQuestionMark) {
  const struct {
    const char* charset;
    std::string utf8;
    std::string out;
  } cases[] = {
      {"UTF-8", "Stra\u00DFe \u20AC \xFF", "Stra\u00DFe \u20AC \xFF"},  // as it is, even bad bytes
      {"ISO-8859-1", "\u00DB\u20AC", "\xDB?"},  // 9Bh, a CSI, never comes of C3 9B
      {"ISO-8859-15", "\u20AC\u00A4", "\xA4?"},
      {"ANSI_X3.4-1968", "caf\u00E9.dbf", "caf?.dbf"},  // the C locale
      {"ISO-8859-1", "a\xC3", "a?"},                    // cut short
      {"ISO-8859-1", "\xFF\xFEz", "??z"},               // no UTF-8
      {"ISO-8859-1", "a\x80", "a?"},                    // a lone continuation byte
      {"NO-SUCH-CHARSET", "\u00E9 ok", "? ok"},
      {"KOI8-R", "\u0418\u041C\u042F", "\xE9\xED\xF1"},
  };
  for (const auto& c : cases) {
    LocaleText text(c.charset);
    EXPECT_EQ(text.convert(c.utf8), c.out) << c.charset << " " << c.utf8;
  }
}

TEST(LocaleText, ConvertsTextAfterTextWithOneConversion) {
  LocaleText text("ISO-8859-1");
  EXPECT_EQ(text.convert("\u00E9"), "\xE9");
  EXPECT_EQ(text.convert("\u20AC"), "?");
  EXPECT_EQ(text.convert("\u00FC"), "\xFC") << "a refused character leaves no state behind";
}

}  // namespace
}  // namespace tabscope
