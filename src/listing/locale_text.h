// The text forms of the listing in the character set of the user's locale: the program
// makes its text in UTF-8, and a terminal of another character set would take some of
// those bytes for controls (C3 9B, "Û", holds a CSI, 9Bh, to an 8-bit terminal). JSON
// stays UTF-8 whatever the locale.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tabscope {

class LocaleText {
 public:
  // Writes text in `charset` (as nl_langinfo(CODESET) names it: "UTF-8",
  // "ISO-8859-1", "ANSI_X3.4-1968"). Where no conversion to it can be had, in ASCII.
  explicit LocaleText(std::string_view charset);
  ~LocaleText();
  LocaleText(const LocaleText&) = delete;
  LocaleText& operator=(const LocaleText&) = delete;

  // `utf8` (UTF-8, as the listing makes it) in the charset: each character the charset
  // has as its own bytes, each other one (and each byte that is no UTF-8) as '?'. The
  // view is of `utf8` where nothing needed converting, else of this object's buffer,
  // valid until the next call.
  std::string_view convert(std::string_view utf8);

 private:
  struct Conversion;
  std::unique_ptr<Conversion> conversion_;  // none for UTF-8
  std::string out_;
};

}  // namespace tabscope
