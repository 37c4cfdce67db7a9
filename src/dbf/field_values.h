// The text forms of stored values, one pure function per kind of field: a number as
// stored, in the form JSON writes it; a date and a date and time in ISO 8601; a logical
// letter. Each trims what writers pad with and says whether the bytes held a value, none
// (null) or something that is not one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabscope {

enum class Parsed { kNull, kValue, kBad };

// `raw` without the blanks and NULs after it, as a C value is padded. Inline: it is asked
// of most values of a table.
inline std::string_view trim_trailing_blanks(std::string_view raw) {
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  return raw;
}

// `raw` without the blanks and NULs around it. Inline, as the one above.
inline std::string_view trim_blanks(std::string_view raw) {
  std::size_t begin = 0;
  while (begin < raw.size() && (raw[begin] == ' ' || raw[begin] == '\0')) ++begin;
  return trim_trailing_blanks(raw.substr(begin));
}

// Whether `raw` is empty or all blanks and NULs.
bool is_blank(std::string_view raw);

// An N or F value: empty, blanks and NULs, a lone '.' or all '*' (the overflow mark,
// `overflow` set) are null; an optional sign, digits with at most one '.', and an
// optional exponent are a number, appended to `out` with its stored digits (a leading
// '+' and leading zeros dropped, a 0 before a leading '.', a trailing '.' dropped:
// ".5" "0.5", "5." "5", "-.5" "-0.5", "007" "7"); anything else is kBad.
Parsed number_form(std::string_view raw, std::string& out, bool& overflow);

// What number_form says of `raw`, without writing the number: for a caller that only
// judges the bytes.
Parsed number_check(std::string_view raw, bool& overflow);

// A D value: blanks, NULs and zeros alone are null; YYYYMMDD of a day of the calendar
// (years 1 to 9999) appends YYYY-MM-DD; anything else is kBad.
Parsed date_form(std::string_view raw, std::string& out);

// What date_form says of `raw`, without writing the date.
Parsed date_check(std::string_view raw);

// An L value: T t Y y true, F f N n false, '?', blank and NUL (or nothing) null.
Parsed logical_form(std::string_view raw, bool& truth);

// A date and time as `day` (the day number whose day 1 is 0001-01-01) and the
// milliseconds since its midnight: YYYY-MM-DDTHH:MM:SS, and ".mmm" when those are not
// 0, appended to `out`; kBad for a day outside 0001-01-01 to 9999-12-31 or milliseconds
// of a whole day or more.
Parsed datetime_form(int64_t day, int64_t milliseconds, std::string& out);

// The day number (day 1 0001-01-01) of Julian day `julian`, as Visual FoxPro's T stores
// it (2440588 is 1970-01-01).
int64_t day_of_julian(int64_t julian);

// An exact decimal of `value` / 10^`places`, appended to `out` ("-12.3400").
void append_scaled(int64_t value, int places, std::string& out);

// A double in the shortest form that reads back as the same double; "NaN", "Infinity"
// and "-Infinity" for those.
void append_double(double value, std::string& out);

// Whether `text` is one of the three words append_double gives for a double JSON has
// no number for.
bool is_non_finite_word(std::string_view text);

}  // namespace tabscope
