// The JSON writer of the listing and of the records: RapidJSON's Writer into its string
// buffer, with two more ways in for the commonest tokens, text that needs no escaping
// and numbers of no sign. Both go after the separator the Writer itself chooses (its
// Prefix), so that the Writer still keeps every level and every comma.
#pragma once

// RapidJSON 1.1's stacks add to a null pointer before their first allocation, which
// clang's undefined-behaviour check stops on (the fuzz build); that check is off for its
// own functions alone.
#ifdef __clang__
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#ifdef __clang__
#pragma clang attribute pop
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tabscope {

// Whether `c` stands for itself in a JSON string: printable ASCII but '"' and '\\'.
constexpr bool is_plain(char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

// is_plain of each byte, looked up.
inline constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = is_plain(static_cast<char>(c));
  return table;
}();

// Whether every byte of `s` is plain.
inline bool is_plain(std::string_view s) {
  for (const char c : s) {
    if (!kPlainBytes[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// A key of the listing: a literal, checked to be plain when the program is compiled.
struct JsonKey {
  template <std::size_t N>
  consteval JsonKey(const char (&k)[N]) : text(k, N - 1) {
    for (const char c : text) {
      if (!is_plain(c)) throw "a key must need no escaping";
    }
  }
  std::string_view text;
};

// Both ways in write a key or a value inside an object or an array, never the
// document's root (which the Writer would flush), and the document they are part of is
// the Writer's as if it had written them itself.
class JsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
 public:
  using rapidjson::Writer<rapidjson::StringBuffer>::Writer;

  // Writes `s`, which must be plain (see is_plain), as a key or a string value, in one
  // copy: the Writer's own path looks at each byte in turn.
  void plain_string(std::string_view s) {
    Prefix(rapidjson::kStringType);
    char* out = os_->Push(s.size() + 2);
    out[0] = '"';
    std::memcpy(out + 1, s.data(), s.size());
    out[s.size() + 1] = '"';
  }
  void key(JsonKey k) { plain_string(k.text); }

  // Writes `n` as a number value, its digits in one push, two at a time; the Writer's
  // own path makes room for twenty, converts digit by digit and gives back what it did
  // not use.
  void unsigned_number(uint64_t n) {
    Prefix(rapidjson::kNumberType);
    const std::size_t digits = decimal_digits(n);
    char* const out = os_->Push(digits);
    std::size_t at = digits;
    for (; n >= 100; n /= 100) {
      at -= 2;
      std::memcpy(out + at, &kDigitPairs[2 * (n % 100)], 2);
    }
    if (n >= 10) {
      std::memcpy(out, &kDigitPairs[2 * n], 2);
    } else {
      out[0] = static_cast<char>('0' + n);
    }
  }

  // How many decimal digits `n` has (1 for 0).
  static constexpr std::size_t decimal_digits(uint64_t n) {
    // n | 1 has as many digits as n, and is never 0. 1233 / 4096 is a little over
    // log10(2): the guess from its bits is one too many at most.
    const uint64_t m = n | 1;
    const auto guess = static_cast<std::size_t>(std::bit_width(m) * 1233 >> 12);
    return guess + 1 - (m < kPowersOfTen[guess] ? 1 : 0);
  }

 private:
  static constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t p = 1;
    for (uint64_t& power : powers) {
      power = p;
      p *= 10;
    }
    return powers;
  }();
  // "00" to "99", one after another.
  static constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
};

}  // namespace tabscope
