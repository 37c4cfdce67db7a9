/*
 * Checks raw field bytes and turns them into plain text for numbers, dates, date-times, scaled
 * integers and doubles. The number_check and date_check functions share their scanners with
 * number_form and date_form, so a check and its form reach the same verdict. Form functions append
 * to the caller's string rather than replace it, and leave it alone when the result is kNull or
 * kBad. Day numbers here count 0001-01-01 as day 1.
 */
#include "dbf/field_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tabscope {
namespace {

// The day number of 1970-01-01, where the civil-date arithmetic counts from.
constexpr int64_t kUnixDay = 719163;
// Julian day 1721426 is 0001-01-01, so subtracting this gives day 1; 2440588 gives kUnixDay.
constexpr int64_t kJulianOfDayZero = 1721425;
constexpr int64_t kLastDay = 3652059;  // 9999-12-31
constexpr int64_t kDayMilliseconds = 86'400'000;

bool is_pad(char c) {
  return c == ' ' || c == '\0';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

struct Civil {
  int64_t year;
  unsigned month;
  unsigned day;
};

// The calendar day of `days` since 1970-01-01 (proleptic Gregorian).
Civil civil_from_days(int64_t days) {
  // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that year, hence month index
  // 10, January 1, 1970.
  days += 719468;
  // Rounds down for negative counts too, where plain division would round towards zero.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months run from March in groups of five that take 153 days, so mp 0 is March and mp 10 is
  // January.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table.
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

int digits_value(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Digits from `at`; returns where they stop.
std::size_t skip_digits(std::string_view s, std::size_t at) {
  while (at < s.size() && is_digit(s[at])) ++at;
  return at;
}

}  // namespace

// An empty text is blank, and NUL bytes count as blanks.
bool is_blank(std::string_view raw) {
  for (char c : raw) {
    if (!is_pad(c)) return false;
  }
  return true;
}

namespace {

// Where the parts of a number lie in its trimmed text: the digits before the point, those
// after it, and the exponent to the end.
struct NumberParts {
  // For "-012.50E+3" the integer digits are 1 to 4, the fraction 5 to 7 and the exponent starts at
  // 7; each end is one past the last digit.
  bool minus = false;
  std::size_t int_begin = 0;
  std::size_t int_end = 0;
  std::size_t frac_begin = 0;
  std::size_t frac_end = 0;
  std::size_t exp_begin = 0;
};

// Reads `s` (trimmed, not empty, neither "." nor all '*') as a number.
Parsed scan_number(std::string_view s, NumberParts& n) {
  std::size_t at = 0;
  n.minus = s[0] == '-';
  if (s[0] == '-' || s[0] == '+') ++at;
  n.int_begin = at;
  at = skip_digits(s, at);
  n.int_end = n.frac_begin = n.frac_end = at;
  if (at < s.size() && s[at] == '.') {
    n.frac_begin = ++at;
    n.frac_end = at = skip_digits(s, at);
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "-" and "+." do not.
  if (n.int_end == n.int_begin && n.frac_end == n.frac_begin) return Parsed::kBad;
  n.exp_begin = at;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    std::size_t d = at + 1;
    if (d < s.size() && (s[d] == '+' || s[d] == '-')) ++d;
    const std::size_t d_end = skip_digits(s, d);
    // An exponent needs a digit, so "1E+" is bad.
    if (d_end == d) return Parsed::kBad;
    at = d_end;
  }
  // Anything left over, such as the blank inside "1 2", makes the whole text bad.
  return at == s.size() ? Parsed::kValue : Parsed::kBad;
}

// A number's text without its blanks, or nothing when it is null.
std::optional<std::string_view> number_text(std::string_view raw, bool& overflow) {
  overflow = false;
  const std::string_view s = trim_blanks(raw);
  if (s.empty() || s == ".") return std::nullopt;
  // A field filled with asterisks is null, but with the overflow flag set to tell it from a blank
  // one.
  if (s[0] == '*' && s.find_first_not_of('*') == std::string_view::npos) {
    overflow = true;
    return std::nullopt;
  }
  return s;
}

// Eight digits `s`: kValue in `parsed` for a day of the calendar, kBad for any other.
std::string_view calendar_day(std::string_view s, Parsed& parsed) {
  const int year = digits_value(s.substr(0, 4));
  const int month = digits_value(s.substr(4, 2));
  const int day = digits_value(s.substr(6, 2));
  // The month is tested before days_in_month is called, which relies on it.
  const bool real =
      year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
  parsed = real ? Parsed::kValue : Parsed::kBad;
  return s;
}

// A date's text without its blanks, or nothing when it is null; a day of the calendar or
// kBad in `parsed`.
std::optional<std::string_view> date_text(std::string_view raw, Parsed& parsed) {
  // Eight digits, as most dates are, need no trimming.
  const std::string_view s = raw.size() == 8 ? raw : trim_blanks(raw);
  const bool digits = s.size() == 8 && skip_digits(s, 0) == 8;
  if (digits && s != "00000000") return calendar_day(s, parsed);
  // Blanks, zeros and NULs in any mix, or no text at all, mean no date. The explicit length 3
  // keeps the NUL in the set, where a plain literal would end at it.
  if (s.find_first_not_of(std::string_view(" 0\0", 3)) == std::string_view::npos) {
    parsed = Parsed::kNull;
    return std::nullopt;
  }
  parsed = Parsed::kBad;
  return s;
}

}  // namespace

Parsed number_check(std::string_view raw, bool& overflow) {
  const std::optional<std::string_view> s = number_text(raw, overflow);
  if (!s) return Parsed::kNull;
  NumberParts n;
  return scan_number(*s, n);
}

Parsed number_form(std::string_view raw, std::string& out, bool& overflow) {
  const std::optional<std::string_view> text = number_text(raw, overflow);
  if (!text) return Parsed::kNull;
  const std::string_view s = *text;
  NumberParts n;
  // Scanned before anything is appended, so a bad number leaves `out` as it was.
  if (scan_number(s, n) == Parsed::kBad) return Parsed::kBad;
  if (n.minus) out += '-';
  std::size_t first = n.int_begin;
  while (first + 1 < n.int_end && s[first] == '0') ++first;
  // Only a number without integer digits gets here, as the loop above keeps the last zero: ".5"
  // gives "0.5", "000" gives "0".
  if (first == n.int_end) {
    out += '0';
  } else {
    out.append(s.substr(first, n.int_end - first));
  }
  if (n.frac_end > n.frac_begin) {
    out += '.';
    out.append(s.substr(n.frac_begin, n.frac_end - n.frac_begin));
  }
  // The exponent is copied as written; without one, exp_begin is the end of the text and nothing
  // is added.
  out.append(s.substr(n.exp_begin));
  return Parsed::kValue;
}

Parsed date_check(std::string_view raw) {
  Parsed parsed = Parsed::kNull;
  date_text(raw, parsed);
  return parsed;
}

Parsed date_form(std::string_view raw, std::string& out) {
  Parsed parsed = Parsed::kNull;
  const std::optional<std::string_view> s = date_text(raw, parsed);
  // Past this line the text is present and has eight digits, which the cuts below rely on.
  if (parsed != Parsed::kValue) return parsed;
  out.append(s->substr(0, 4));
  out += '-';
  out.append(s->substr(4, 2));
  out += '-';
  out.append(s->substr(6, 2));
  return Parsed::kValue;
}

Parsed logical_form(std::string_view raw, bool& truth) {
  // Only the first byte decides; the rest of the field is not looked at.
  if (raw.empty()) return Parsed::kNull;
  switch (raw[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      truth = true;
      return Parsed::kValue;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      truth = false;
      return Parsed::kValue;
    case '?':
    case ' ':
    case '\0':
      return Parsed::kNull;
    default:
      return Parsed::kBad;
  }
}

Parsed datetime_form(int64_t day, int64_t milliseconds, std::string& out) {
  // Keeps the year within 1 to 9999, so four digits hold it, and the time below 24:00:00.
  if (day < 1 || day > kLastDay || milliseconds < 0 || milliseconds >= kDayMilliseconds) {
    return Parsed::kBad;
  }
  const Civil c = civil_from_days(day - kUnixDay);
  const int64_t seconds = milliseconds / 1000;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d",
                        static_cast<int>(c.year), c.month, c.day, static_cast<int>(seconds / 3600),
                        static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  // The fraction appears only when it is not zero: 45296789 gives 12:34:56.789, 45296000 gives
  // 12:34:56.
  if (milliseconds % 1000 != 0) {
    n += std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(milliseconds % 1000));
  }
  out.append(text, static_cast<std::size_t>(n));
  return Parsed::kValue;
}

int64_t day_of_julian(int64_t julian) {
  return julian - kJulianOfDayZero;
}

void append_scaled(int64_t value, int places, std::string& out) {
  // In unsigned arithmetic, so that the most negative value has a magnitude too.
  const bool minus = value < 0;
  uint64_t magnitude = minus ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Digits are stored lowest first. The loop makes at least places + 1 of them, so `places` may be
  // 23 at most.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0 || n <= places);
  if (minus) out += '-';
  for (int i = n - 1; i >= 0; --i) {
    out += digits[i];
    if (i == places && places > 0) out += '.';
  }
}

void append_double(double value, std::string& out) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  char text[32];
  // Gives the shortest text that reads back as the same double. No NUL is written, so result.ptr
  // marks the end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

bool is_non_finite_word(std::string_view text) {
  // These are the words append_double writes, matched with their case; the two must change
  // together.
  return text == "NaN" || text == "Infinity" || text == "-Infinity";
}

}  // namespace tabscope
