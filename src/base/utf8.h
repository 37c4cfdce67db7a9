// UTF-8, read strictly and written: one decoder for every place that takes UTF-8 from
// outside (typed keys, file names). Only the shortest form of a Unicode scalar value is
// a character; overlong forms, surrogates (D800h-DFFFh), values above 10FFFFh, stray
// continuation bytes and sequences cut short are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tabscope {

// What the bytes at the start of a text hold.
struct Utf8Decode {
  enum Kind {
    kChar,        // a whole character of `length` bytes
    kIncomplete,  // the beginning of a valid character, cut short by the end of the text
    kInvalid,     // no character: the first byte cannot begin one, or a later one breaks it
  } kind = kIncomplete;
  char32_t code_point = 0;  // meaningful for kChar
  // kChar: the character's bytes; kIncomplete: the bytes so far; kInvalid: the bytes
  // that belong to no character, the first one and any valid ones after it (at least 1).
  std::size_t length = 0;
};

// Decodes the character at the start of `bytes` (an empty text is kIncomplete). Pure.
Utf8Decode decode_utf8(std::string_view bytes);

// Whether every byte of `text` is below 80h, which UTF-8 and every code page read as
// ASCII alike: eight bytes at a time, the last eight overlapping those before them, and
// one test at the end, since most texts are. Inline: it is asked of most text values of
// a table. Pure.
inline bool is_ascii(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  if (text.size() < sizeof(uint64_t)) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }
  uint64_t bits = 0;
  uint64_t word;
  for (std::size_t at = 0; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    bits |= word;
  }
  std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
  return ((bits | word) & kHighBits) == 0;
}

// U+FFFD as UTF-8: what stands for bytes that are no character.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// `code_point` as UTF-8 (a value that is no scalar value is written as U+FFFD).
std::string utf8_encode(char32_t code_point);

// Whether `text` is all UTF-8 (ASCII is seen at once). Pure.
bool is_utf8(std::string_view text);

// `text` with each sequence that is not UTF-8 (a byte that begins no character, a
// character broken or cut short) replaced by one U+FFFD, into `out` (cleared first).
void replace_non_utf8(std::string_view text, std::string& out);

// Puts characters together from bytes that arrive one at a time (typed input). A broken
// sequence gives no character, and the byte that broke it is taken afresh as the start
// of the next; a byte that can begin nothing is dropped.
class Utf8Reader {
 public:
  // The character that `byte` completes, if it completes one.
  std::optional<char32_t> feed(uint8_t byte);
  // Forgets a character begun but not finished.
  void reset() { pending_.clear(); }

 private:
  std::string pending_;  // the valid beginning of a character, at most 3 bytes
};

}  // namespace tabscope
