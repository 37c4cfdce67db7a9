/*
 * Checks the small helpers for names and paths: folding case, comparing, and splitting off an
 * extension or a folder. Folding touches the ASCII letters alone, so bytes of UTF-8 or of a code
 * page pass through unchanged and differ in a comparison. The two splits cut at different places,
 * the last dot of the last component and the last slash.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace tabscope {
namespace {

TEST(Text, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string in;
    std::string upper;
    std::string lower;
  } cases[] = {
      {"roads.dbf", "ROADS.DBF", "roads.dbf"},
      {"MiXeD_09 @[`{", "MIXED_09 @[`{", "mixed_09 @[`{"},
      {"", "", ""},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // UTF-8 bytes stay
      {"\xE1\xF6z", "\xE1\xF6Z", "\xE1\xF6z"},  // and so do code page 437 letters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii_upper(c.in), c.upper) << c.in;
    EXPECT_EQ(ascii_lower(c.in), c.lower) << c.in;
  }
  // Goes through the 256 byte values because char may be signed: from 80h up the value can be
  // negative, where a careless range check or table lookup would go wrong.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    // The cases of a letter lie 32 apart: 'a' is 97 and 'A' is 65.
    EXPECT_EQ(ascii_upper(c), b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c) << b;
    const char lower = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
    EXPECT_EQ(equals_ignoring_case(std::string(1, c), std::string(1, lower)), true);
    if (!letter) {
      EXPECT_EQ(ascii_upper(c), c);
    }
  }
}

TEST(Text, ComparesWithoutRegardToCaseAndBeginsWith) {
  struct Case {
    std::string a;
    std::string b;
    bool same;        // equals_ignoring_case
    // Not symmetric, and sensitive to case: "ROADS.DBT" begins with "ROADS" but not the other way
    // round, and any text begins with the empty one.
    bool text_equal;  // a begins with b
  } cases[] = {
      {"ROADS.DBT", "roads.dbt", true, false},
      {"ROADS.DBT", "ROADS.DBT", true, true},
      {"ROADS", "ROADS.DBT", false, false},
      {"ROADS.DBT", "ROADS", false, true},
      {"N", "N", true, true},
      {"N ", "N", false, true},
      {"N", "N ", false, false},
      {"n", "N", true, false},
      {"", "", true, true},
      {"Y", "", false, true},
      {"\xC3\xA9", "\xC3\x89", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equals_ignoring_case(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(text_equals(c.a, c.b), c.text_equal) << c.a << " / " << c.b;
  }
}

TEST(Text, SplitsANameAtTheLastDotOfItsLastComponent) {
  struct Case {
    std::string name;
    std::string stem;
    std::string extension;
    // Tells "a." from "noext": both have an empty extension, but only the first has a dot. In
    // "dir.x/roads" the dot belongs to the folder and does not count.
    bool has_dot;
  } cases[] = {
      {"ROADS.DBF", "ROADS", "DBF", true},
      {"a.b.dbf", "a.b", "dbf", true},
      {"noext", "noext", "", false},
      {"a.", "a", "", true},
      {".dbf", "", "dbf", true},
      {"", "", "", false},
      {"dir.x/roads", "dir.x/roads", "", false},
      {"dir.x/roads.dbf", "dir.x/roads", "dbf", true},
      {"/abs/path/T.DBF", "/abs/path/T", "DBF", true},
      {"dir/", "dir/", "", false},
  };
  for (const Case& c : cases) {
    const NameParts p = split_extension(c.name);
    EXPECT_EQ(p.stem, c.stem) << c.name;
    EXPECT_EQ(p.extension, c.extension) << c.name;
    EXPECT_EQ(p.has_dot, c.has_dot) << c.name;
  }
}

TEST(Text, SplitsAPathAfterItsLastSlash) {
  // The folder keeps its slash, so folder and name put together give the path back. Without a
  // slash the folder is empty; after a final slash the name is.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"ROADS.DBF", "", "ROADS.DBF"},   {"data/ROADS.DBF", "data/", "ROADS.DBF"},
      {"/ROADS.DBF", "/", "ROADS.DBF"}, {"a.b/c/ROADS", "a.b/c/", "ROADS"},
      {"data/", "data/", ""},           {"", "", ""},
  };
  for (const auto& [path, folder, name] : cases) {
    const PathParts parts = split_folder(path);
    EXPECT_EQ(parts.folder, folder) << path;
    EXPECT_EQ(parts.name, name) << path;
  }
}

}  // namespace
}  // namespace tabscope
