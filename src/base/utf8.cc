/*
 * Decodes and encodes single characters, and builds the whole-text and byte-by-byte readers on the
 * one decoder. read_lead gives the length, the first value bits and the range of the second byte;
 * decode_utf8 then adds six bits from each further byte. is_utf8 and replace_non_utf8 step by the
 * decoded length, while Utf8Reader keeps unfinished bytes between calls and decodes them again
 * with each new one.
 */
#include "base/utf8.h"

#include <algorithm>

namespace tabscope {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The bytes of the character that `lead` begins (0: none), and the range its second
// byte must lie in so that the value is neither overlong, a surrogate nor too large.
struct Lead {
  std::size_t length = 0;
  char32_t bits = 0;
  // Only the second byte ever needs a narrower range; later ones are held to 80h-BFh.
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
};

Lead read_lead(uint8_t b) {
  if (b < 0x80) return {1, b};
  // C0h and C1h are left out because they could only begin overlong forms of values below 80h.
  if (b >= 0xC2 && b <= 0xDF) return {2, static_cast<char32_t>(b & 0x1F)};
  if (b == 0xE0) return {3, 0, 0xA0, 0xBF};
  // A second byte of A0h or more would give D800h and up, the surrogates.
  if (b == 0xED) return {3, 0x0D, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, static_cast<char32_t>(b & 0x0F)};
  if (b == 0xF0) return {4, 0, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x04, 0x80, 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return {4, static_cast<char32_t>(b & 0x07)};
  return {};
}

}  // namespace

Utf8Decode decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const Lead lead = read_lead(static_cast<uint8_t>(bytes[0]));
  if (lead.length == 0) return {Utf8Decode::kInvalid, 0, 1};
  char32_t cp = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= bytes.size()) return {Utf8Decode::kIncomplete, 0, i};
    const auto b = static_cast<uint8_t>(bytes[i]);
    const uint8_t low = i == 1 ? lead.second_low : 0x80;
    const uint8_t high = i == 1 ? lead.second_high : 0xBF;
    // The breaking byte is not counted: E2 41 gives length 1, so the caller meets 41h next as a
    // character of its own.
    if (b < low || b > high) return {Utf8Decode::kInvalid, 0, i};
    // E2 82 AC: 2h, then 82h, then 20ACh.
    cp = cp << 6 | (b & 0x3F);
  }
  return {Utf8Decode::kChar, cp, lead.length};
}

std::string utf8_encode(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

std::optional<char32_t> Utf8Reader::feed(uint8_t byte) {
  pending_.push_back(static_cast<char>(byte));
  const Utf8Decode d = decode_utf8(pending_);
  if (d.kind == Utf8Decode::kIncomplete) return std::nullopt;
  const bool broke_a_sequence = pending_.size() > 1;
  pending_.clear();
  if (d.kind == Utf8Decode::kChar) return d.code_point;
  // pending_ is empty again, so this call sees the byte alone and cannot recurse further: after
  // E2h, 41h drops the E2h and returns 'A'.
  if (broke_a_sequence) return feed(byte);
  return std::nullopt;
}

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  text.remove_prefix(i);
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    // A character cut short at the end fails too, not just an invalid one.
    if (d.kind != Utf8Decode::kChar) return false;
    text.remove_prefix(d.length);
  }
  return true;
}

void replace_non_utf8(std::string_view text, std::string& out) {
  // `text` must not be a view into `out`, whose contents go here.
  out.clear();
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    if (d.kind == Utf8Decode::kChar) {
      out.append(text.substr(0, d.length));
    } else {
      // One mark for the whole broken run: E2 82 41 becomes U+FFFD and 'A'.
      out.append(kReplacementUtf8);
    }
    text.remove_prefix(std::max<std::size_t>(1, d.length));
  }
}

}  // namespace tabscope
