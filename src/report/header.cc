/*
 * Draws the report's heading from rows laid out at compile time. The field count picks one of
 * three headings; its rows are written in c_cyan, then the file name in c_yellow over the title
 * row. That row falls on screen row 1 in each heading, which is why the name's row is fixed.
 */
#include "report/header.h"

#include <array>
#include <string_view>

#include "report/layout.h"
#include "screen/display_name.h"

namespace tabscope {

namespace {

// One heading row, put together by the compiler.
struct Row {
  std::array<char, kCols> text{};
  std::size_t size = 0;

  constexpr Row() = default;
  constexpr Row(std::string_view plain) { append(plain); }  // NOLINT: a row is its text
  // Has no length check of its own: the headings are constexpr, so a row longer than kCols fails
  // to compile.
  constexpr void append(std::string_view part) {
    for (const char c : part) text[size++] = c;
  }
  constexpr std::string_view view() const { return {text.data(), size}; }
};

// `count` times `glyph`.
constexpr Row repeated(char glyph, int count) {
  Row row;
  for (int k = 0; k < count; ++k) row.text[row.size++] = glyph;
  return row;
}

// A boxed row: the two edges around `inside`.
constexpr Row edged(char left, const Row& inside, char right) {
  Row row;
  row.text[row.size++] = left;
  row.append(inside.view());
  row.text[row.size++] = right;
  return row;
}

struct Heading {
  int first_row;
  int col;
  std::array<Row, 4> rows;
  std::size_t row_count;
  int name_col;
  int name_end;  // first column the file name must not reach
};

// Both titles must be exactly `inner` characters, or the right edges do not line up. With col 22
// and inner 35 the right edge is at column 22 + 35 + 1 = 58, where the one-column listing draws
// its own.
constexpr Heading boxed(int col, int inner, std::string_view title, std::string_view titles,
                        int name_col) {
  return {
      0,
      col,
      {edged(kTopLeft, repeated(kHorizontal, inner), kTopRight), edged(kVertical, title, kVertical),
       edged(kVertical, titles, kVertical), edged(kVertical, repeated(kRule, inner), kVertical)},
      4,
      name_col,
      col + inner + 1};
}

constexpr Heading kOneColumnHeading =
    boxed(22, 35, "  dB3 STRUCTURE FOR:               ", "    FLD FIELDNAME TYP LEN DEC      ", 44);
constexpr Heading kTwoColumnHeading =
    boxed(13, 54, "           dBASE3 STRUCTURE FOR:                      ",
          " FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC ", 47);
// Has no box and starts on row 1; the fourth row stays empty and row_count 3 keeps it from being
// drawn.
constexpr Heading kThreeColumnHeading = {
    1,
    1,
    {Row("                     dBASE3 STRUCTURE FOR:"),
     Row("FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC"),
     repeated(kRule, 79)},
    3,
    44,
    kCols};

const Heading& heading_for(Layout layout) {
  switch (layout) {
    case Layout::kOneColumn:
      return kOneColumnHeading;
    case Layout::kTwoColumns:
      return kTwoColumnHeading;
    case Layout::kThreeColumns:
      break;
  }
  return kThreeColumnHeading;
}

std::string_view without_trailing_blanks(std::string_view text) {
  // "A.DBF  " has its last non-blank at 4 and keeps 5 characters; an empty or all-blank name gives
  // an empty view.
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

void header(Screen& screen, std::string_view fname, int64_t tfields, const ColorScheme& scheme) {
  const Heading& heading = heading_for(layout_for(tfields));
  screen.set_color(scheme.c_cyan);
  for (std::size_t k = 0; k < heading.row_count; ++k) {
    screen.say(heading.first_row + static_cast<int>(k), heading.col, heading.rows[k].view());
  }
  screen.set_color(scheme.c_yellow);
  // The room for the name is 58 - 44 = 14 columns in the one-column box and 68 - 47 = 21 in the
  // two-column one.
  screen.say(1, heading.name_col,
             display_name(without_trailing_blanks(fname), heading.name_end - heading.name_col));
  // The listing draws its first left edge without setting a colour, so it relies on this one.
  screen.set_color(scheme.c_cyan);
}

}  // namespace tabscope
