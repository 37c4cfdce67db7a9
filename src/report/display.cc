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

// Makes `color` current, then writes `text` at (row, col).
void say_in(Screen& screen, const std::string& color, int row, int col, const std::string& text) {
  screen.set_color(color);
  screen.say(row, col, text);
}

// The record `kColumnRows` further on exists.
bool next_column_exists(const Session& s) {
  return s.tables.recno() + kColumnRows < s.tfields + 1;
}

void one_column(Session& s) {
  Screen& screen = s.screen;
  while (!s.tables.eof()) {
    screen.say(s.line, 22, kLeftEdge);
    s.line1.clear();
    s.fld_col1.clear();
    compose(s, s.line1, s.fld_col1);
    say_in(screen, s.fld_col1, s.line, 27, s.line1);
    say_in(screen, s.scheme.c_cyan, s.line, 58, kRightEdge);
    ++s.line;
    s.tables.skip(1);
  }
  screen.say(s.line, 22, bottom_border(35));
}

void two_columns(Session& s) {
  Screen& screen = s.screen;
  while (s.line < kEndFieldRow) {
    screen.say(s.line, 13, kLeftEdge);
    s.line1.clear();
    s.line2.clear();
    s.fld_col1.clear();
    s.fld_col2.clear();
    compose(s, s.line1, s.fld_col1);
    if (next_column_exists(s)) {
      s.tables.skip(kColumnRows);
      compose(s, s.line2, s.fld_col2);
      s.tables.skip(-kColumnRows);
    }
    say_in(screen, s.fld_col1, s.line, 15, s.line1);
    say_in(screen, s.fld_col2, s.line, 42, s.line2);
    say_in(screen, s.scheme.c_cyan, s.line, 68, kRightEdge);
    ++s.line;
    s.tables.skip(1);
  }
  screen.say(kEndFieldRow, 13, bottom_border(54));
}

void three_column_row(Session& s) {
  Screen& screen = s.screen;
  Tables& tables = s.tables;
  for (std::string* text : {&s.line1, &s.line2, &s.line3, &s.fld_col1, &s.fld_col2, &s.fld_col3}) {
    text->clear();
  }
  if (!tables.eof()) compose(s, s.line1, s.fld_col1);
  if (next_column_exists(s)) {
    tables.skip(kColumnRows);
    compose(s, s.line2, s.fld_col2);
    if (next_column_exists(s)) {
      tables.skip(kColumnRows);
      compose(s, s.line3, s.fld_col3);
      tables.skip(-kColumnRows);
    }
    tables.skip(-kColumnRows);
  }
  // An absent column's empty colour string restores the start colours and its empty
  // line writes nothing.
  say_in(screen, s.fld_col1, s.line, 1, s.line1);
  say_in(screen, s.fld_col2, s.line, 28, s.line2);
  say_in(screen, s.fld_col3, s.line, 55, s.line3);
  screen.set_color(s.scheme.c_cyan);
  ++s.line;
  if (!tables.eof()) tables.skip(1);
}

void three_columns(Session& s, int pages) {
  Screen& screen = s.screen;
  for (int page = 1; page <= pages; ++page) {
    s.line = kFirstFieldRow;
    // In the current colour: c_cyan on the first page, the prompt's c_yellow later.
    screen.clear_rest(kFirstFieldRow, 1);
    while (s.line < kEndFieldRow) three_column_row(s);
    if (page < pages) {
      say_in(screen, s.scheme.c_yellow, kBot, 50, "Press any key to continue..");
      s.i = 0;
      s.i = s.keyboard.wait_key();
      s.tables.go(static_cast<int64_t>(page) * kPageFields + 1);
    }
  }
}

}  // namespace

void display(Session& session) {
  session.line = kFirstFieldRow;
  switch (layout_for(session.tfields)) {
    case Layout::kOneColumn:
      one_column(session);
      return;
    case Layout::kTwoColumns:
      two_columns(session);
      return;
    case Layout::kThreeColumns:
      three_columns(session, three_column_pages(session.tfields));
      return;
  }
}

}  // namespace tabscope
