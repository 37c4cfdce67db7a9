/*
 * Compares stem with stem and extension with extension, each in one left-to-right pass that needs
 * no backtracking because a '*' ends it at once.
 */
#include "base/dos_pattern.h"

#include "base/text.h"

namespace tabscope {

namespace {

bool matches_part(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (at < part.size()) ++at;  // at the end of the part it matches nothing
      continue;
    }
    if (at >= part.size() || ascii_upper(p) != ascii_upper(part[at])) return false;
    ++at;
  }
  // Leftover characters fail the match: "ab" against "abc" ends with at 2 of 3.
  return at == part.size();
}

}  // namespace

bool matches_dos_pattern(std::string_view pattern, std::string_view name) {
  const NameParts p = split_extension(pattern);
  const NameParts n = split_extension(name);
  return matches_part(p.stem, n.stem) && matches_part(p.extension, n.extension);
}

}  // namespace tabscope
