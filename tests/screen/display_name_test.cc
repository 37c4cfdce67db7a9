#include "screen/display_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tabscope {
namespace {

struct Case {
  std::string name;
  int room;
  std::string shown;
};

TEST(DisplayName, ShowsShortensAndReplaces) {
  const Case cases[] = {
      {"ROADS.DBF", 18, "ROADS.DBF"},
      {"", 18, ""},
      {"EXACTLY_FITS.DBF", 16, "EXACTLY_FITS.DBF"},
      {"ROADS_NETWORK_2024.DBF", 18, "ROADS_NETWORK~.DBF"},
      {"ROADS_NETWORK_2024.DBF", 6, "R~.DBF"},
      {"A_NAME_WITHOUT_ANY_DOT", 10, "A_NAME_WI~"},
      {"a.b.c.very_long_stem_here.dbf", 12, "a.b.c.v~.dbf"},
      // "~" and the extension leave no leading character: cut, ending in "~".
      {"ROADS_NETWORK_2024.DBF", 5, "ROAD~"},
      {"X.AN_EXTENSION_TOO_LONG_TO_KEEP", 18, "X.AN_EXTENSION_TO~"},
      {"ROADS.DBF", 1, "~"},
      {"ROADS.DBF", 0, ""},
      {"ROADS.DBF", -3, ""},
      // UTF-8 with a code page 437 glyph, and without one.
      {"Stra\xC3\x9F"
       "e.dbf",
       18,
       "Stra\xE1"
       "e.dbf"},
      {"\xC3\x84pfel.DBF", 18,
       "\x8E"
       "pfel.DBF"},
      {"\xE2\x95\x94x.dbf", 18, "\xC9x.dbf"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.dbf", 18, "??.dbf"},
      {"\xF0\x9F\x98\x80.dbf", 18, "?.dbf"},
      // Invalid UTF-8: every byte that is not part of a valid character.
      {"\xFF\xFE.dbf", 18, "??.dbf"},
      {"ab\xE2\x82.dbf", 18, "ab??.dbf"},
      {"\xC0\xAF.dbf", 18, "??.dbf"},            // overlong '/'
      {"\xED\xA0\x80.dbf", 18, "???.dbf"},       // surrogate
      {"\xF4\x90\x80\x80.dbf", 18, "????.dbf"},  // beyond U+10FFFF
      {"\x80z.dbf", 18, "?z.dbf"},
      // The last printable ASCII character is itself.
      {"A~B.dbf", 18, "A~B.dbf"},
      // Control characters, raw or encoded.
      {std::string("a\tb\x1b\x7f") + '\0' + ".dbf", 18, "a?b???.dbf"},
      {"\xC2\x85x.dbf", 18, "?x.dbf"},
      // Shortening counts characters, not bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.dbf", 10,
       "\x82\x82\x82\x82\x82~.dbf"},
  };
  for (const Case& c : cases) {
    const std::string got = display_name(c.name, c.room);
    EXPECT_EQ(got, c.shown) << "name \"" << c.name << "\" in " << c.room;
    EXPECT_LE(static_cast<int>(got.size()), std::max(c.room, 0));
  }
}

TEST(DisplayName, NeverExceedsItsRoom) {
  const std::string names[] = {
      "ROADS_NETWORK_2024.DBF", "A.VERY_LONG_EXTENSION_INDEED",           ".",
      "....................",   "\xE2\x95\x94\xE2\x95\x94\xE2\x95\x94.x", "no_dot_at_all_but_long"};
  for (const std::string& name : names) {
    for (int room = -1; room <= 30; ++room) {
      const std::string got = display_name(name, room);
      EXPECT_LE(static_cast<int>(got.size()), std::max(room, 0)) << name << " in " << room;
    }
  }
}

}  // namespace
}  // namespace tabscope
