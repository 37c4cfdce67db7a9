/*
 * Folds ASCII case and splits paths, where split_folder finds the last '/' for both folder_of and
 * split_extension, and the splits return views that are good only while the caller's text lives.
 */
#include "base/text.h"

#include <algorithm>

namespace tabscope {

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

PathParts split_folder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return {path.substr(0, name), path.substr(name)};
}

std::string folder_of(std::string_view path) {
  const std::string_view folder = split_folder(path).folder;
  if (folder.empty()) return ".";
  // "a/b.dbf" has the folder part "a/" and gives "a"; a lone "/" is kept, as trimming it would
  // leave nothing.
  return folder.size() == 1 ? "/" : std::string(folder.substr(0, folder.size() - 1));
}

NameParts split_extension(std::string_view name) {
  const std::size_t base = split_folder(name).folder.size();
  const std::size_t dot = name.rfind('.');
  // In "a.b/c" the dot is at 1 and the name begins at 4, so there is no extension; ".dbf" has an
  // empty stem.
  if (dot == std::string_view::npos || dot < base) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

}  // namespace tabscope
