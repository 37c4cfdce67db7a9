#include "picker/dos_pattern.h"

#include <utility>

namespace tabscope {

namespace {

char fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool matches_part(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (at < part.size()) ++at;  // at the end of the part it matches nothing
      continue;
    }
    if (at >= part.size() || fold(p) != fold(part[at])) return false;
    ++at;
  }
  return at == part.size();
}

// The name part and the extension part, split at the last dot.
std::pair<std::string_view, std::string_view> split(std::string_view s) {
  const std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

}  // namespace

bool matches_dos_pattern(std::string_view pattern, std::string_view name) {
  const auto [pattern_name, pattern_ext] = split(pattern);
  const auto [name_part, ext_part] = split(name);
  return matches_part(pattern_name, name_part) && matches_part(pattern_ext, ext_part);
}

}  // namespace tabscope
