#include "dbf/field_values.h"

#include <gtest/gtest.h>

#include <string>

namespace tabscope {
namespace {

struct NumberCase {
  std::string raw;
  Parsed parsed;
  std::string text;
};

TEST(FieldValues, NumbersKeepTheirStoredDigits) {
  const NumberCase cases[] = {
      {"   12", Parsed::kValue, "12"},
      {".5", Parsed::kValue, "0.5"},
      {"5.", Parsed::kValue, "5"},
      {"-.5", Parsed::kValue, "-0.5"},
      {"+3", Parsed::kValue, "3"},
      {"007.50", Parsed::kValue, "7.50"},
      {"-0", Parsed::kValue, "-0"},
      {"1E+05", Parsed::kValue, "1E+05"},
      {"12345678901234567890.1", Parsed::kValue, "12345678901234567890.1"},
      {std::string("\0 4\0", 4), Parsed::kValue, "4"},
      {"", Parsed::kNull, ""},
      {"   ", Parsed::kNull, ""},
      {" . ", Parsed::kNull, ""},
      {"***", Parsed::kNull, ""},
      {"abc", Parsed::kBad, ""},
      {"1 2", Parsed::kBad, ""},
      {"1,5", Parsed::kBad, ""},
      {"-", Parsed::kBad, ""},
      {"1e", Parsed::kBad, ""},
      {"1.2.3", Parsed::kBad, ""},
      {"**1", Parsed::kBad, ""},
  };
  for (const NumberCase& c : cases) {
    std::string out;
    bool overflow = false;
    EXPECT_EQ(number_form(c.raw, out, overflow), c.parsed) << c.raw;
    EXPECT_EQ(out, c.text) << c.raw;
    EXPECT_EQ(overflow, c.raw == "***") << c.raw;
  }
}

TEST(FieldValues, Dates) {
  const NumberCase cases[] = {
      {"20240229", Parsed::kValue, "2024-02-29"},
      {" 19991231 ", Parsed::kValue, "1999-12-31"},
      {"00000000", Parsed::kNull, ""},
      {"        ", Parsed::kNull, ""},
      {"", Parsed::kNull, ""},
      {"20230229", Parsed::kBad, ""},
      {"20241340", Parsed::kBad, ""},
      {"2024 1 1", Parsed::kBad, ""},
      {"00001231", Parsed::kBad, ""},
      {"1900022", Parsed::kBad, ""},
  };
  for (const NumberCase& c : cases) {
    std::string out;
    EXPECT_EQ(date_form(c.raw, out), c.parsed) << c.raw;
    EXPECT_EQ(out, c.text) << c.raw;
  }
}

TEST(FieldValues, DatetimesAndExactDecimals) {
  std::string out;
  EXPECT_EQ(datetime_form(day_of_julian(2440588), 0, out), Parsed::kValue);
  EXPECT_EQ(out, "1970-01-01T00:00:00");
  out.clear();
  EXPECT_EQ(datetime_form(1, 86'399'999, out), Parsed::kValue);
  EXPECT_EQ(out, "0001-01-01T23:59:59.999");
  out.clear();
  EXPECT_EQ(datetime_form(3652059, 0, out), Parsed::kValue);
  EXPECT_EQ(out, "9999-12-31T00:00:00");
  EXPECT_EQ(datetime_form(0, 0, out), Parsed::kBad);
  EXPECT_EQ(datetime_form(3652060, 0, out), Parsed::kBad);
  EXPECT_EQ(datetime_form(5, 86'400'000, out), Parsed::kBad);

  const std::pair<int64_t, std::string> scaled[] = {
      {0, "0.0000"}, {5, "0.0005"}, {-123400, "-12.3400"}, {INT64_MIN, "-922337203685477.5808"}};
  for (const auto& [value, text] : scaled) {
    std::string s;
    append_scaled(value, 4, s);
    EXPECT_EQ(s, text);
  }
  std::string d;
  append_double(0.1, d);
  EXPECT_EQ(d, "0.1");
}

}  // namespace
}  // namespace tabscope
