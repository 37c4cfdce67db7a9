/*
 * Runs tables of raw field bytes and binary day numbers through the value conversions and compares
 * verdict and text with what is expected. In the number and date tables each case goes through a
 * form function, which writes the text, and a check function, which gives the verdict alone, and
 * the two must agree. Later tests walk the limits of the calendar, of a day's milliseconds and of
 * int64_t.
 */
#include "dbf/field_values.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

namespace tabscope {
namespace {

// Serves the date test too. For kNull and kBad the text is empty, so a conversion that wrote part
// of a value before refusing it would fail.
struct NumberCase {
  std::string raw;
  Parsed parsed;
  std::string text;
};

TEST(FieldValues, NumbersKeepTheirStoredDigits) {
  // Leading zeros and a leading plus sign go and a bare point gains its zero, but trailing zeros
  // stay: 007.50 gives 7.50. The case with NUL bytes passes its length of 4, since a string built
  // from the literal alone would end at the first NUL.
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
    // The check alone says the same of the bytes.
    overflow = false;
    // Without the reset, the true that number_form left for *** would hide a check that fails to
    // set it.
    EXPECT_EQ(number_check(c.raw, overflow), c.parsed) << c.raw;
    EXPECT_EQ(overflow, c.raw == "***") << c.raw;
  }
}

TEST(FieldValues, Dates) {
  // Blanks may surround eight digits but not stand in for one: 1990101 with a blank before or
  // after it is eight bytes long and still bad. Zeros, blanks and NULs, even mixed, make a null.
  const NumberCase cases[] = {
      {"20240229", Parsed::kValue, "2024-02-29"},
      {" 19991231 ", Parsed::kValue, "1999-12-31"},
      {"20000229", Parsed::kValue, "2000-02-29"},  // a leap year of the 400s
      {"00010101", Parsed::kValue, "0001-01-01"},
      {"20241201", Parsed::kValue, "2024-12-01"},
      {"20240131", Parsed::kValue, "2024-01-31"},
      {"20241231", Parsed::kValue, "2024-12-31"},
      {"00000000", Parsed::kNull, ""},
      {"        ", Parsed::kNull, ""},
      {"", Parsed::kNull, ""},
      {"20230229", Parsed::kBad, ""},
      {"20241340", Parsed::kBad, ""},
      {"19000229", Parsed::kBad, ""},  // no leap year: a century not of the 400s
      {"20240431", Parsed::kBad, ""},
      {"20240100", Parsed::kBad, ""},
      {"20240001", Parsed::kBad, ""},
      {"20241301", Parsed::kBad, ""},
      {"2024 1 1", Parsed::kBad, ""},
      {"00001231", Parsed::kBad, ""},
      {"1900022", Parsed::kBad, ""},
      {" 1990101", Parsed::kBad, ""},
      {"1990101 ", Parsed::kBad, ""},
      {std::string("0000\0 00", 8), Parsed::kNull, ""},
      {"19000229", Parsed::kBad, ""},
      {"20000229", Parsed::kValue, "2000-02-29"},
  };
  for (const NumberCase& c : cases) {
    std::string out;
    EXPECT_EQ(date_form(c.raw, out), c.parsed) << c.raw;
    EXPECT_EQ(out, c.text) << c.raw;
    EXPECT_EQ(date_check(c.raw), c.parsed) << c.raw;
  }
}

// Each month of 2023 ends on its last day, and February of 2024 a day later.
TEST(FieldValues, EachMonthEndsOnItsLastDay) {
  const int last_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    const int last = last_days[month - 1];
    const std::string day = "2023" + std::string(month < 10 ? "0" : "") + std::to_string(month);
    std::string out;
    EXPECT_EQ(date_form(day + std::to_string(last), out), Parsed::kValue) << day;
    EXPECT_EQ(date_form(day + std::to_string(last + 1), out), Parsed::kBad) << day;
  }
  std::string out;
  EXPECT_EQ(date_form("20240229", out), Parsed::kValue);
  EXPECT_EQ(date_form("20240230", out), Parsed::kBad);
}

TEST(FieldValues, DatetimesAndExactDecimals) {
  std::string out;
  // Julian day 2440588 becomes day 719163 of a count in which 1 is 0001-01-01. The string is
  // cleared between calls, so each comparison sees one result.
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
  EXPECT_EQ(datetime_form(5, -1, out), Parsed::kBad);
  // Checked against Python's datetime: the days about the ends of February and of the
  // centuries, where the civil-date arithmetic turns.
  const std::tuple<int64_t, int64_t, std::string_view> days[] = {
      {1722580, 0, "0004-02-29T00:00:00"},       {1757644, 0, "0100-03-01T00:00:00"},
      {1867216, 0, "0400-02-29T00:00:00"},       {2305813, 0, "1600-12-31T00:00:00"},
      {2415079, 0, "1900-02-28T00:00:00"},       {2415080, 0, "1900-03-01T00:00:00"},
      {2440587, 1000, "1969-12-31T00:00:01"},    {2451604, 45296789, "2000-02-29T12:34:56.789"},
      {2451605, 0, "2000-03-01T00:00:00"},       {2460370, 0, "2024-02-29T00:00:00"},
      {2488128, 3599000, "2100-02-28T00:59:59"},
  };
  for (const auto& [julian, ms, text] : days) {
    std::string got;
    // For 45296789 ms, 12 h take 43200000, 34 min 2040000 and 56 s 56000, which leaves 789 for the
    // fraction. With no such rest, no fraction is written.
    EXPECT_EQ(datetime_form(day_of_julian(julian), ms, got), Parsed::kValue) << text;
    EXPECT_EQ(got, text);
  }

  // INT64_MIN has no positive counterpart in int64_t, so its digits can't come from plain
  // negation. A value with fewer digits than places is filled with zeros: 5 at four places is
  // 0.0005.
  const std::pair<int64_t, std::string> scaled[] = {
      {0, "0.0000"}, {5, "0.0005"}, {-123400, "-12.3400"}, {INT64_MIN, "-922337203685477.5808"}};
  for (const auto& [value, text] : scaled) {
    std::string s;
    append_scaled(value, 4, s);
    EXPECT_EQ(s, text);
  }
  std::string whole;
  append_scaled(-5, 0, whole);
  EXPECT_EQ(whole, "-5") << "no point without places";
  std::string d;
  // 0.1 has no exact binary form; the text must be the short one and not the longer digits of the
  // stored double.
  append_double(0.1, d);
  EXPECT_EQ(d, "0.1");
}

}  // namespace
}  // namespace tabscope
