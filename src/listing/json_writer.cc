#include "listing/json_writer.h"

#include <array>

namespace tabscope {
namespace {

// is_plain of each byte, looked up: a name's bytes cost a load each, not four compares.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = is_plain(static_cast<char>(c));
  return table;
}();

}  // namespace

bool is_plain(std::string_view s) {
  for (const char c : s) {
    if (!kPlainBytes[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

}  // namespace tabscope
