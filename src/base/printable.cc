/*
 * Walks the text one decoded character at a time and puts one '?' for each control character, so
 * the result is never longer than the input.
 */
#include "base/printable.h"

#include <cstdint>

#include "base/utf8.h"

namespace tabscope {
namespace {

constexpr char kShown = '?';

bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    if (d.kind == Utf8Decode::kChar) {
      if (is_control(d.code_point)) {
        out.push_back(kShown);
      } else {
        out.append(text.substr(0, d.length));
      }
      text.remove_prefix(d.length);
      continue;
    }
    // Not UTF-8: one byte at a time, by its value.
    const auto byte = static_cast<uint8_t>(text[0]);
    out.push_back(is_control(byte) ? kShown : text[0]);
    // Only one byte goes, whatever length was decoded: of a cut-short E2 9B, E2h is kept and 9Bh
    // is then seen alone and becomes '?'.
    text.remove_prefix(1);
  }
  return out;
}

}  // namespace tabscope
