/*
 * Checks that JsonWriter's own calls for numbers, keys and unescaped strings fit in among the
 * rapidjson calls it also takes. Each case writes into a fresh StringBuffer and compares the whole
 * text, so a misplaced comma or colon shows as well as a wrong digit.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tabscope {
namespace {

using namespace std::string_literals;

// An array of `n` written by the Writer's own way and by ours, side by side: the same
// text, and the Writer's commas between.
TEST(JsonWriter, NumbersAreTheWritersOwnDigits) {
  // Mostly pairs on either side of a power of ten, where the digit count changes: 99999 has five
  // digits, 100000 six. The largest value has twenty, the most a uint64_t can need.
  const uint64_t cases[] = {0,
                            1,
                            9,
                            10,
                            11,
                            99,
                            100,
                            101,
                            999,
                            1000,
                            4095,
                            65535,
                            99999,
                            100000,
                            999999999,
                            1000000000,
                            4294967295u,
                            9999999999999999999u,
                            10000000000000000000u,
                            std::numeric_limits<uint64_t>::max()};
  for (const uint64_t n : cases) {
    rapidjson::StringBuffer theirs_buffer;
    JsonWriter theirs(theirs_buffer);
    theirs.StartArray();
    theirs.Uint64(n);
    theirs.Uint64(n);
    theirs.EndArray();
    rapidjson::StringBuffer ours_buffer;
    JsonWriter ours(ours_buffer);
    ours.StartArray();
    ours.unsigned_number(n);
    ours.unsigned_number(n);
    ours.EndArray();
    EXPECT_EQ(std::string(ours_buffer.GetString()), std::string(theirs_buffer.GetString())) << n;
    // Zero counts as one digit, as to_string gives "0" for it.
    EXPECT_EQ(JsonWriter::decimal_digits(n), std::to_string(n).size()) << n;
  }
}

TEST(JsonWriter, PlainStringsNeedNoEscaping) {
  const struct {
    // A std::string keeps the length of the one-byte NUL case; read as a C string it would be
    // empty, and so plain.
    std::string text;
    bool plain;
  } cases[] = {
      {"", true},
      {"FIELD_001", true},
      {" ~!#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}", true},
      {"a\"b", false},
      {"a\\b", false},
      {"tab\t", false},
      {"\x1f", false},
      {"\x00"s, false},
      {"del\x7f", false},
      {"caf\xc3\xa9", false},
      {"\xff", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain(c.text), c.plain) << c.text;
    if (!c.plain) continue;
    // As a key and as a value, in an object the Writer keeps.
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.key("k");
    // The first call gives k's value, the second the next member's key: FIELD_001 must come out as
    // {"k":"FIELD_001","FIELD_001":7}.
    w.plain_string(c.text);
    w.plain_string(c.text);
    w.unsigned_number(7);
    w.EndObject();
    EXPECT_EQ(std::string(buffer.GetString()), "{\"k\":\"" + c.text + "\",\"" + c.text + "\":7}");
  }
}

}  // namespace
}  // namespace tabscope
