// Code pages of tables: the one a language driver byte (header byte 29) or a .cpg file
// names, the choice between them, and text in a code page turned into UTF-8. Pure
// functions: finding and reading the .cpg file is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tabscope {

// Where a table's encoding came from; its JSON words are "cpg", "language driver",
// "default" and "option" (--encoding).
enum class EncodingSource { kCpg, kLanguageDriver, kDefault, kOption };

// The JSON word of `from`.
std::string_view encoding_source_name(EncodingSource from);

struct TableEncoding {
  // As Python and iconv spell it ("cp437", "cp1252", "utf-8", "iso-8859-1"); empty when
  // the language driver byte names no code page we know (JSON null).
  std::string name;
  EncodingSource from = EncodingSource::kDefault;
};

// The code page that language driver byte `driver` names ("cp1252" for 03h and 57h), or
// "" for 00h and for bytes not in the table. The view is of a constant.
std::string_view code_page_for_driver(std::uint8_t driver);

// The code page a .cpg file's text names ("UTF-8", "UTF8" and "65001" give "utf-8"; "1252",
// "CP1252", "ANSI 1252" and "windows-1252" give "cp1252"; "88591", "8859-1" and
// "ISO-8859-1" give "iso-8859-1"; blanks, tabs, CR, LF and a byte order mark around it
// do not count; case does not matter), or "" when it is not recognised.
std::string code_page_for_cpg(std::string_view text);

// The table's encoding: a .cpg text that code_page_for_cpg recognises wins; else a driver
// byte that names a code page; else byte 29 = 00h gives {"cp437", kDefault}; a nonzero
// driver byte not in the table gives {"", kLanguageDriver}.
TableEncoding choose_encoding(const std::optional<std::string>& cpg_text, std::uint8_t driver);

// Whether iconv converts from the code page `name` to UTF-8 (names as iconv knows them,
// in any case: "cp1252", "utf-8", "ISO-8859-15").
bool iconv_knows(const std::string& name);

// `bytes` in code page `code_page` (a name the two functions above return) as UTF-8,
// through glibc iconv; each byte that begins no sequence the code page defines, and a
// sequence cut off at the end, becomes U+FFFD. An empty or unknown code page decodes as
// cp437 (control bytes stay control characters, as in Python's codec). Where the
// conversion cannot be had (iconv_open fails), every byte of 80h and above becomes
// U+FFFD; TextDecoder::error() says so.
std::string decode_text(std::string_view bytes, std::string_view code_page);

// Decodes texts in one code page as decode_text does, all through one conversion,
// opened at the first text that needs it: a table's names cost one iconv_open, not one
// each (which cost some 25 us for a table of 40 names).
class TextDecoder {
 public:
  explicit TextDecoder(std::string_view code_page);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  std::string decode(std::string_view bytes);

  // Why the conversion could not be opened (iconv_open's errno), once a text needed it;
  // 0 while it could.
  int error() const { return error_; }

  // Whether `bytes` decode to themselves in every code page here (they are ASCII, as
  // most names are), so that a caller may keep them as they are without decoding.
  static bool keeps(std::string_view bytes);

 private:
  struct Conversion;
  std::string code_page_;
  std::unique_ptr<Conversion> conversion_;
  int error_ = 0;
};

}  // namespace tabscope
