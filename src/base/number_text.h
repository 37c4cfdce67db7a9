// A number as the procedures show it: right-aligned in a width, no decimals, and as many
// asterisks as the width when it does not fit; and a count in words ("1 record").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabscope {

inline std::string number_text(int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

// `count` and the word for one or for more: "1 field makes", "2 fields make".
inline std::string counted(uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace tabscope
