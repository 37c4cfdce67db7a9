// A number as the procedures show it: right-aligned in a width, no decimals, and as many
// asterisks as the width when it does not fit; and a count in words ("1 record").
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabscope {

// Appends number_text(value, width) to `out`.
inline void append_number_text(std::string& out, int64_t value, int width) {
  char digits[24];
  const auto size =
      static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (size > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - size), ' ');
  out.append(digits, static_cast<std::size_t>(size));
}

inline std::string number_text(int64_t value, int width) {
  std::string text;
  append_number_text(text, value, width);
  return text;
}

// `count` and the word for one or for more: "1 field makes", "2 fields make".
inline std::string counted(uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace tabscope
