#include "report/display.h"

#include <string>

#include "report/compose.h"
#include "report/layout.h"

namespace tabscope {

namespace {

const std::string kLeftEdge = std::string{kVertical} + ' ';
const std::string kRightEdge{kVertical};

std::string bottom_border(int inner) {
  return kBottomLeft + std::string(inner, kHorizontal) + kBottomRight;
}

// What the listing draws with and reads from, for the one call of display.
struct Listing {
  Screen& screen;
  Keyboard& keyboard;
  Tables& tables;
  const int64_t tfields;
  const ColorScheme& scheme;

  // Makes `color` current, then writes `text` at (row, col).
  void say_in(const ColorString& color, int row, int col, const std::string& text) const {
    screen.set_color(color);
    screen.say(row, col, text);
  }
  // The record `kColumnRows` further on exists.
  bool next_column_exists() const { return tables.recno() + kColumnRows < tfields + 1; }
  // The field line of the record `kColumnRows` further on; the record pointer comes back.
  FieldLine next_column() const {
    tables.skip(kColumnRows);
    FieldLine line = compose(tables, scheme);
    tables.skip(-kColumnRows);
    return line;
  }
};

void one_column(const Listing& l) {
  int line = kFirstFieldRow;
  while (!l.tables.eof()) {
    l.screen.say(line, 22, kLeftEdge);
    const auto [line1, fld_col1] = compose(l.tables, l.scheme);
    l.say_in(fld_col1, line, 27, line1);
    l.say_in(l.scheme.c_cyan, line, 58, kRightEdge);
    ++line;
    l.tables.skip(1);
  }
  l.screen.say(line, 22, bottom_border(35));
}

void two_columns(const Listing& l) {
  for (int line = kFirstFieldRow; line < kEndFieldRow; ++line) {
    l.screen.say(line, 13, kLeftEdge);
    const auto [line1, fld_col1] = compose(l.tables, l.scheme);
    const auto [line2, fld_col2] = l.next_column_exists() ? l.next_column() : FieldLine{};
    l.say_in(fld_col1, line, 15, line1);
    l.say_in(fld_col2, line, 42, line2);
    l.say_in(l.scheme.c_cyan, line, 68, kRightEdge);
    l.tables.skip(1);
  }
  l.screen.say(kEndFieldRow, 13, bottom_border(54));
}

// The lines of the second and third columns of a row (empty where there is no field).
struct LaterColumns {
  FieldLine second;
  FieldLine third;
};

LaterColumns later_columns(const Listing& l) {
  LaterColumns columns;
  if (!l.next_column_exists()) return columns;
  l.tables.skip(kColumnRows);
  columns.second = compose(l.tables, l.scheme);
  if (l.next_column_exists()) columns.third = l.next_column();
  l.tables.skip(-kColumnRows);
  return columns;
}

void three_column_row(const Listing& l, int line) {
  const auto [line1, fld_col1] = l.tables.eof() ? FieldLine{} : compose(l.tables, l.scheme);
  const auto [second, third] = later_columns(l);
  // An absent column's empty colour string restores the start colours and its empty
  // line writes nothing.
  l.say_in(fld_col1, line, 1, line1);
  l.say_in(second.fld_col, line, 28, second.lineo);
  l.say_in(third.fld_col, line, 55, third.lineo);
  l.screen.set_color(l.scheme.c_cyan);
  if (!l.tables.eof()) l.tables.skip(1);
}

void three_columns(const Listing& l, int pages) {
  for (int page = 1; page <= pages; ++page) {
    // In the current colour: c_cyan on the first page, the prompt's c_yellow later.
    l.screen.clear_rest(kFirstFieldRow, 1);
    for (int line = kFirstFieldRow; line < kEndFieldRow; ++line) three_column_row(l, line);
    if (page < pages) {
      l.say_in(l.scheme.c_yellow, kBot, 50, "Press any key to continue..");
      // Any key goes on; it stays the last key, and nothing asks what it was.
      l.keyboard.wait_key();
      l.tables.go(static_cast<int64_t>(page) * kPageFields + 1);
    }
  }
}

}  // namespace

void display(Screen& screen, Keyboard& keyboard, Tables& tables, int64_t tfields,
             const ColorScheme& scheme) {
  const Listing listing{screen, keyboard, tables, tfields, scheme};
  switch (layout_for(tfields)) {
    case Layout::kOneColumn:
      one_column(listing);
      return;
    case Layout::kTwoColumns:
      two_columns(listing);
      return;
    case Layout::kThreeColumns:
      three_columns(listing, three_column_pages(tfields));
      return;
  }
}

}  // namespace tabscope
