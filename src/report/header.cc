/*
 * Draws the report's heading: the field count picks a layout, the layout gives the rows and the
 * columns the file name may fill, and rows and name are then written in their own colours. In the
 * boxed layouts the name must come after the rows, because the title row's blanks cover its cells.
 */
#include "report/header.h"

#include <string>
#include <vector>

#include "report/layout.h"
#include "screen/display_name.h"

namespace tabscope {

namespace {

struct Heading {
  int first_row;
  int col;
  std::vector<std::string> rows;
  int name_col;
  int name_end;  // first column the file name must not reach
};

// A boxed row: the two edges around `inside`.
std::string edged(char left, const std::string& inside, char right) {
  return left + inside + right;
}

// Both texts must be exactly `inner` characters wide, or the right edge misses column col + inner
// + 1, which is also the name's limit. With col 22 and inner 35 the edge stands in column 58,
// leaving a name from column 44 14 columns.
Heading boxed(int col, int inner, const std::string& title, const std::string& titles,
              int name_col) {
  return {0,
          col,
          {edged(kTopLeft, std::string(inner, kHorizontal), kTopRight),
           edged(kVertical, title, kVertical), edged(kVertical, titles, kVertical),
           edged(kVertical, std::string(inner, kRule), kVertical)},
          name_col,
          col + inner + 1};
}

Heading heading_for(Layout layout) {
  switch (layout) {
    case Layout::kOneColumn:
      return boxed(
          22, 35, "  dB3 STRUCTURE FOR:               ", "    FLD FIELDNAME TYP LEN DEC      ", 44);
    case Layout::kTwoColumns:
      return boxed(13, 54, "           dBASE3 STRUCTURE FOR:                      ",
                   " FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC ", 47);
    case Layout::kThreeColumns:
      break;
  }
  // Without a top border the rows start at 1, which keeps the title on row 1, where the name goes
  // in every layout.
  return {1,
          1,
          {"                     dBASE3 STRUCTURE FOR:",
           "FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC",
           std::string(79, kRule)},
          44,
          kCols};
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

void header(Screen& screen, std::string_view fname, int64_t tfields, const ColorScheme& scheme) {
  const Heading heading = heading_for(layout_for(tfields));
  screen.set_color(scheme.c_cyan);
  for (std::size_t k = 0; k < heading.rows.size(); ++k) {
    screen.say(heading.first_row + static_cast<int>(k), heading.col, heading.rows[k]);
  }
  screen.set_color(scheme.c_yellow);
  screen.say(1, heading.name_col,
             display_name(without_trailing_blanks(fname), heading.name_end - heading.name_col));
  screen.set_color(scheme.c_cyan);
}

}  // namespace tabscope
