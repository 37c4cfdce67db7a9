#include "base/printable.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

using namespace std::string_literals;

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"ROADS.DBF", "ROADS.DBF"},
      {"", ""},
      {"a\tb\nc\rd", "a?b?c?d"},
      {"\x1b]0;owned\a", "?]0;owned?"},
      {"del\x7f", "del?"},
      {"\x00x"s, "?x"},
      {"caf\xc3\xa9.dbf", "caf\xc3\xa9.dbf"},    // UTF-8 kept
      {"\xe2\x82\xac.dbf", "\xe2\x82\xac.dbf"},  // a continuation byte 82h inside it
      {"csi\xc2\x9b"
       "31m",
       "csi?31m"},                         // C1 control in UTF-8
      {"\xc2\x85next", "?next"},           // NEL
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},    // U+00A0 is no control
      {"latin\xe9.dbf", "latin\xe9.dbf"},  // Latin-1 byte kept
      {"lone\x9b"
       "31m",
       "lone?31m"},  // 8-bit CSI
      {"\x80\xff\xfe", "?\xff\xfe"},
      {"cut\xe2\x82", "cut\xe2?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace tabscope
