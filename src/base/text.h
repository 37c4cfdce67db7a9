// Small rules on text that the whole program shares: ASCII case folding (names and
// letters compare without regard to case, other bytes as they are), the program's text
// comparison, and the split of a file name at its last dot.
#pragma once

#include <string>
#include <string_view>

namespace tabscope {

// 'a'..'z' to 'A'..'Z'; every other byte unchanged, UTF-8 included.
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string ascii_upper(std::string_view text);

// 'A'..'Z' to 'a'..'z' in `text`; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// The same bytes but for the case of ASCII letters.
bool equals_ignoring_case(std::string_view a, std::string_view b);

// The program's text equality: `a` begins with `b`, byte for byte, so every text equals
// the empty text and trailing blanks count.
constexpr bool text_equals(std::string_view a, std::string_view b) {
  return a.starts_with(b);
}

// A file name split at its last dot: the stem before it and the extension after it (no
// dot: the whole name and an empty extension). Only the name's last path component is
// looked at, so a dot in a folder name is no extension.
struct NameParts {
  std::string_view stem;
  std::string_view extension;
  bool has_dot = false;
};
NameParts split_extension(std::string_view name);

// A path split after its last '/': the folder part with its slash ("" when there is no
// slash) and the name after it.
struct PathParts {
  std::string_view folder;
  std::string_view name;
};
PathParts split_folder(std::string_view path);
// The folder of `path` as one opens or enters it: its folder part without the last '/'
// ("/" for a name in the root), or "." when it has none.
std::string folder_of(std::string_view path);

}  // namespace tabscope
