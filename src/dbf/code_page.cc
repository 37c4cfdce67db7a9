#include "dbf/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "base/utf8.h"

namespace tabscope {
namespace {

struct Driver {
  std::uint8_t byte;
  std::string_view code_page;
};

// The language drivers the peers know (dbfread's table, with the few more of GDAL's
// that glibc can decode), sorted by byte.
constexpr Driver kDrivers[] = {
    {0x01, "cp437"},  {0x02, "cp850"},        {0x03, "cp1252"},     {0x04, "mac-roman"},
    {0x08, "cp865"},  {0x09, "cp437"},        {0x0A, "cp850"},      {0x0B, "cp437"},
    {0x0D, "cp437"},  {0x0E, "cp850"},        {0x0F, "cp437"},      {0x10, "cp850"},
    {0x11, "cp437"},  {0x12, "cp850"},        {0x13, "cp932"},      {0x14, "cp850"},
    {0x15, "cp437"},  {0x16, "cp850"},        {0x17, "cp865"},      {0x18, "cp437"},
    {0x19, "cp437"},  {0x1A, "cp850"},        {0x1B, "cp437"},      {0x1C, "cp863"},
    {0x1D, "cp850"},  {0x1F, "cp852"},        {0x22, "cp852"},      {0x23, "cp852"},
    {0x24, "cp860"},  {0x25, "cp850"},        {0x26, "cp866"},      {0x37, "cp850"},
    {0x40, "cp852"},  {0x4D, "cp936"},        {0x4E, "cp949"},      {0x4F, "cp950"},
    {0x50, "cp874"},  {0x57, "cp1252"},       {0x58, "cp1252"},     {0x59, "cp1252"},
    {0x64, "cp852"},  {0x65, "cp866"},        {0x66, "cp865"},      {0x67, "cp861"},
    {0x6A, "cp737"},  {0x6B, "cp857"},        {0x6C, "cp863"},      {0x78, "cp950"},
    {0x79, "cp949"},  {0x7A, "cp936"},        {0x7B, "cp932"},      {0x7C, "cp874"},
    {0x7D, "cp1255"}, {0x7E, "cp1256"},       {0x86, "cp737"},      {0x87, "cp852"},
    {0x88, "cp857"},  {0x96, "mac-cyrillic"}, {0x97, "mac-latin2"}, {0x98, "mac-greek"},
    {0xC8, "cp1250"}, {0xC9, "cp1251"},       {0xCA, "cp1254"},     {0xCB, "cp1253"},
    {0xCC, "cp1257"},
};

// The numbered code pages a .cpg file may name ("1252", "CP1252", "ANSI 1252").
constexpr int kNumberedCodePages[] = {437,  737,  775,  850,  852,  855,  857,  860,  861, 862,
                                      863,  864,  865,  866,  869,  874,  932,  936,  949, 950,
                                      1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Code pages a .cpg file names by a name that Python and iconv share.
constexpr std::string_view kNamedCodePages[] = {
    "big5", "gbk", "gb2312", "gb18030", "shift_jis", "euc-jp", "euc-kr", "koi8-r", "koi8-u"};

// Mac Greek, which glibc does not have: the code points of 80h to FFh (Python's codec).
constexpr std::array<char16_t, 128> kMacGreekHigh = {
    0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385, 0x00E0, 0x00E2, 0x00E4, 0x0384,
    0x00A8, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00A3, 0x2122, 0x00EE, 0x00EF, 0x2022, 0x00BD,
    0x2030, 0x00F4, 0x00F6, 0x00A6, 0x20AC, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x0393, 0x0394, 0x0398,
    0x039B, 0x039E, 0x03A0, 0x00DF, 0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7,
    0x0391, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x0392, 0x0395, 0x0396, 0x0397, 0x0399, 0x039A, 0x039C,
    0x03A6, 0x03AB, 0x03A8, 0x03A9, 0x03AC, 0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248, 0x03A4, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386, 0x0388, 0x0153, 0x2013, 0x2015, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x0389, 0x038A, 0x038C, 0x038E, 0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F,
    0x03CD, 0x03B1, 0x03B2, 0x03C8, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03BE, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4, 0x03B8, 0x03C9, 0x03C2,
    0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD};

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number `s` spells, when it is short enough to be a code page's.
int small_number(std::string_view s) {
  if (!all_digits(s) || s.size() > 5) return -1;
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  constexpr std::string_view kBlanks = " \t\r\n";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool drop_prefix(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// "8859-1", "88591", "8859_15" after an optional "iso", "iso-" or "iso_": the ISO 8859
// part (1 to 16; there is no 12), or "".
std::string iso_8859(std::string_view s) {
  if (drop_prefix(s, "iso")) drop_prefix(s, "-") || drop_prefix(s, "_");
  if (!drop_prefix(s, "8859")) return {};
  drop_prefix(s, "-") || drop_prefix(s, "_");
  const int part = small_number(s);
  if (part < 1 || part > 16 || part == 12) return {};
  return "iso-8859-" + std::to_string(part);
}

// "1252", "cp1252", "ansi 1252", "windows-1252", "ibm850", "oem 850": "cp<n>", or "".
std::string numbered(std::string_view s) {
  for (std::string_view prefix : {"cp", "ansi", "oem", "windows-", "windows", "ibm", "ms"}) {
    if (drop_prefix(s, prefix)) break;
  }
  drop_prefix(s, " ") || drop_prefix(s, "-") || drop_prefix(s, "_");
  const int number = small_number(s);
  if (std::find(std::begin(kNumberedCodePages), std::end(kNumberedCodePages), number) ==
      std::end(kNumberedCodePages)) {
    return {};
  }
  return "cp" + std::to_string(number);
}

// The name glibc's iconv knows `code_page` by ("" for the ones only this file decodes).
std::string iconv_name(std::string_view code_page) {
  if (code_page == "mac-roman") return "MACINTOSH";
  if (code_page == "mac-cyrillic") return "MAC-CYRILLIC";
  if (code_page == "mac-latin2") return "MAC-CENTRALEUROPE";
  if (code_page == "mac-greek") return {};
  return std::string(code_page);
}

// Whether `code_page` is one that a language driver or a .cpg file gives here.
bool is_known(std::string_view code_page) {
  return std::any_of(std::begin(kDrivers), std::end(kDrivers),
                     [&](const Driver& d) { return d.code_page == code_page; }) ||
         code_page_for_cpg(code_page) == code_page;
}

std::string decode_mac_greek(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += utf8_encode(kMacGreekHigh[byte - 0x80]);
    }
  }
  return out;
}

// An iconv conversion to UTF-8, closed with its owner.
class Converter {
 public:
  explicit Converter(const std::string& from)
      : cd_(iconv_open("UTF-8", from.c_str())), unicode_(is_unicode_form(from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // All of `bytes` as UTF-8, U+FFFD for what cannot be converted.
  std::string convert(std::string_view bytes) const {
    std::string out;
    if (!ok()) {
      for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
          out += c;
        } else {
          out += kReplacementUtf8;
        }
      }
      return out;
    }
    std::array<char, 256> buffer;
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads
    size_t in_left = bytes.size();
    while (in_left > 0) {
      char* to = buffer.data();
      size_t to_left = buffer.size();
      const size_t done = iconv(cd_, &in, &in_left, &to, &to_left);
      const int error = errno;
      out.append(buffer.data(), static_cast<size_t>(to - buffer.data()));
      if (done != static_cast<size_t>(-1)) break;
      if (error == E2BIG) continue;
      out += kReplacementUtf8;
      if (error != EILSEQ) break;  // EINVAL: a sequence cut off at the end
      ++in;
      --in_left;
    }
    // Some converters (cp1255, cp1258) hold a letter back until they know whether a
    // combining mark follows.
    char* to = buffer.data();
    size_t to_left = buffer.size();
    if (iconv(cd_, nullptr, nullptr, &to, &to_left) != static_cast<size_t>(-1)) {
      out.append(buffer.data(), static_cast<size_t>(to - buffer.data()));
    }
    if (unicode_ && !is_utf8(out)) {
      std::string valid;
      replace_non_utf8(out, valid);
      return valid;
    }
    return out;
  }

 private:
  // Whether `name` is a Unicode form (UTF-8, UTF-16, UCS-4 ...): glibc takes values past
  // U+10FFFF from these as they are and writes them out as bytes that are no UTF-8.
  static bool is_unicode_form(std::string_view name) {
    const std::string n = ascii_lower(name);
    return n.starts_with("utf") || n.starts_with("ucs");
  }

  iconv_t cd_;
  bool unicode_;
};

}  // namespace

std::string_view encoding_source_name(EncodingSource from) {
  switch (from) {
    case EncodingSource::kCpg:
      return "cpg";
    case EncodingSource::kLanguageDriver:
      return "language driver";
    case EncodingSource::kOption:
      return "option";
    case EncodingSource::kDefault:
      break;
  }
  return "default";
}

std::string_view code_page_for_driver(std::uint8_t driver) {
  const auto it = std::lower_bound(std::begin(kDrivers), std::end(kDrivers), driver,
                                   [](const Driver& d, std::uint8_t b) { return d.byte < b; });
  if (it == std::end(kDrivers) || it->byte != driver) return {};
  return it->code_page;
}

std::string code_page_for_cpg(std::string_view text) {
  const std::string name = ascii_lower(trimmed(text));
  // 65001 is Windows' number for UTF-8.
  if (name == "utf-8" || name == "utf8" || name == "65001" || name == "cp65001") return "utf-8";
  if (std::find(std::begin(kNamedCodePages), std::end(kNamedCodePages), name) !=
      std::end(kNamedCodePages)) {
    return name;
  }
  if (std::string iso = iso_8859(name); !iso.empty()) return iso;
  return numbered(name);
}

TableEncoding choose_encoding(const std::optional<std::string>& cpg_text, std::uint8_t driver) {
  if (cpg_text) {
    if (std::string name = code_page_for_cpg(*cpg_text); !name.empty()) {
      return {std::move(name), EncodingSource::kCpg};
    }
  }
  if (driver == 0) return {"cp437", EncodingSource::kDefault};
  return {std::string(code_page_for_driver(driver)), EncodingSource::kLanguageDriver};
}

bool iconv_knows(const std::string& name) {
  return !name.empty() && Converter(name).ok();
}

struct TextDecoder::Conversion {
  explicit Conversion(const std::string& from) : converter(from) {}
  Converter converter;
};

TextDecoder::TextDecoder(std::string_view code_page) : code_page_(code_page) {}
TextDecoder::~TextDecoder() = default;

bool TextDecoder::keeps(std::string_view bytes) {
  // Every code page here agrees with ASCII on 00h to 7Fh, as Python's codecs do.
  return is_ascii(bytes);
}

std::string TextDecoder::decode(std::string_view bytes) {
  if (keeps(bytes)) return std::string(bytes);
  if (code_page_ == "mac-greek") return decode_mac_greek(bytes);
  if (!conversion_) {
    std::string name = iconv_name(code_page_);
    // A code page of this file's tables is decoded in that code page or not at all (the
    // caller learns so); only a name none of them gives stands for cp437.
    if (name.empty() || !is_known(code_page_)) name = "CP437";
    errno = 0;
    conversion_ = std::make_unique<Conversion>(name);
    if (!conversion_->converter.ok()) error_ = errno != 0 ? errno : EINVAL;
  }
  return conversion_->converter.convert(bytes);
}

std::string decode_text(std::string_view bytes, std::string_view code_page) {
  return TextDecoder(code_page).decode(bytes);
}

}  // namespace tabscope
