/*
 * Turns UTF-8 text into another charset through one iconv descriptor, a character at a time, so
 * that a character the charset lacks costs one '?' and not the rest of the text. For UTF-8 no
 * Conversion is made and convert hands its argument straight back, as it does for pure ASCII.
 * Other text is built in out_, which the next such call overwrites.
 */
#include "listing/locale_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "base/utf8.h"

namespace tabscope {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

}  // namespace

struct LocaleText::Conversion {
  iconv_t cd = kNoConversion;  // none: ASCII alone is written as it is
  ~Conversion() {
    if (cd != kNoConversion) iconv_close(cd);
  }

  // Appends the one character `bytes` (UTF-8) in the charset to `out`, or '?'.
  void put_char(std::string_view bytes, std::string& out) const {
    std::array<char, 16> buffer;
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads
    size_t in_left = bytes.size();
    char* to = buffer.data();
    size_t to_left = buffer.size();
    // The second call, with no input, writes what a stateful charset needs to return to its
    // initial state, so each character's bytes stand complete in the buffer.
    const bool done = cd != kNoConversion &&
                      iconv(cd, &in, &in_left, &to, &to_left) != static_cast<size_t>(-1) &&
                      iconv(cd, nullptr, nullptr, &to, &to_left) != static_cast<size_t>(-1);
    if (done) {
      out.append(buffer.data(), static_cast<size_t>(to - buffer.data()));
    } else {
      if (cd != kNoConversion) iconv(cd, nullptr, nullptr, nullptr, nullptr);  // start afresh
      out.push_back('?');
    }
  }
};

LocaleText::LocaleText(std::string_view charset) {
  if (charset == "UTF-8") return;
  conversion_ = std::make_unique<Conversion>();
  // A failed iconv_open returns the value of kNoConversion, so put_char then gives '?' for each
  // non-ASCII character.
  conversion_->cd = iconv_open(std::string(charset).c_str(), "UTF-8");
}

LocaleText::~LocaleText() = default;

std::string_view LocaleText::convert(std::string_view utf8) {
  if (!conversion_ || is_ascii(utf8)) return utf8;
  out_.clear();
  while (!utf8.empty()) {
    const auto byte = static_cast<unsigned char>(utf8.front());
    if (byte < 0x80) {
      out_.push_back(utf8.front());
      utf8.remove_prefix(1);
      continue;
    }
    const Utf8Decode d = decode_utf8(utf8);
    // A byte that does not decode is skipped alone, so decoding resumes at the very next one.
    const std::size_t length = d.kind == Utf8Decode::kChar ? d.length : 1;
    if (d.kind == Utf8Decode::kChar) {
      conversion_->put_char(utf8.substr(0, length), out_);
    } else {
      out_.push_back('?');
    }
    utf8.remove_prefix(length);
  }
  return out_;
}

}  // namespace tabscope
