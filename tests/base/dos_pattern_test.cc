#include "base/dos_pattern.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosPattern, MatchesByTheDosRules) {
  const Case cases[] = {
      // The table extension in any case, the last dot deciding.
      {"*.dbf", "a.DBF", true},
      {"*.dbf", "Roads.Dbf", true},
      {"*.dbf", "roads.dbf", true},
      {"*.dbf", "a.b.dbf", true},
      {"*.DBF", "x.dbf", true},
      {"*.dbf", "dbf", false},
      {"*.dbf", "a.dbff", false},
      {"*.dbf", "a.dbf.bak", false},
      {"*.dbf", "a.db", false},
      {"*.dbf", "a.", false},
      {"*.dbf", ".dbf", true},
      // '?': one character, or none at the end of a part.
      {"?.dbf", "a.dbf", true},
      {"?.dbf", "ab.dbf", false},
      {"ROAD?.dbf", "ROAD.dbf", true},
      {"ROAD?.dbf", "ROADS.dbf", true},
      {"ROAD??.dbf", "ROADS.dbf", true},
      {"R?AD.dbf", "RAD.dbf", false},
      {"?OADS.dbf", "OADS.dbf", false},
      {"*.db?", "a.db", true},
      {"*.db?", "a.dbt", true},
      {"*.db?", "a.dbff", false},
      {"*.???", "a", true},
      // '*' ends its part: what follows it there does not count, the other part does.
      {"R*X.dbf", "ROADS.dbf", true},
      {"R*X.dbf", "TOWNS.dbf", false},
      {"*.d*x", "a.dbf", true},
      {"*.d*x", "a.ndx", false},
      {"*", "noext", true},
      {"*", "a.dbf", false},
      {"*.*", "a.dbf", true},
      {"*.*", "noext", true},
      {"*.", "noext", true},
      {"*.", "a.dbf", false},
      // Plain names; only ASCII letters fold.
      {"roads.dbf", "ROADS.DBF", true},
      {"roads.dbf", "ROADS1.DBF", false},
      {"\xC3\xA9.dbf", "\xC3\x89.dbf", false},
      {"\xC3\xA9.dbf", "\xC3\xA9.DBF", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_dos_pattern(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace tabscope
