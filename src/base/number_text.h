// A number as the procedures show it: right-aligned in a width, no decimals, and as many
// asterisks as the width when it does not fit.
#pragma once

#include <cstdint>
#include <string>

namespace tabscope {

inline std::string number_text(int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace tabscope
