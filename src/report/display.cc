#include "report/display.h"

#include <algorithm>
#include <string>

#include "report/compose.h"
#include "report/layout.h"

namespace tabscope {

namespace {

constexpr char kLeftEdge[] = {kVertical, ' '};
constexpr char kRightEdge[] = {kVertical};

std::string bottom_border(int inner) {
  return kBottomLeft + std::string(inner, kHorizontal) + kBottomRight;
}

// What the listing draws with and reads from, for the one call of display. It walks the
// structure table by record number as its record pointer would: from 1, and tfields + 1
// at end of file.
struct Listing {
  Screen& screen;
  Keyboard& keyboard;
  const std::span<const StructureRecord> records;
  const ColorScheme& scheme;

  int64_t tfields() const { return static_cast<int64_t>(records.size()); }
  bool eof(int64_t recno) const { return recno > tfields(); }
  // The record number `n` records on from `recno`, at most end of file.
  int64_t skip(int64_t recno, int64_t n) const { return std::min(recno + n, tfields() + 1); }
  // Makes `color` current, then writes `text` at (row, col).
  void say_in(const ColorString& color, int row, int col, std::string_view text) const {
    screen.set_color(color);
    screen.say(row, col, text);
  }
  void say_line(const FieldLine& line, int row, int col) const {
    say_in(line.fld_col(), row, col, line.lineo());
  }
  // The record `kColumnRows` on from `recno` exists.
  bool next_column_exists(int64_t recno) const { return recno + kColumnRows < tfields() + 1; }
  FieldLine compose_at(int64_t recno) const { return compose(records, recno, scheme); }
};

void one_column(const Listing& l) {
  int line = kFirstFieldRow;
  for (int64_t recno = 1; !l.eof(recno); ++recno, ++line) {
    l.screen.say(line, 22, {kLeftEdge, sizeof kLeftEdge});
    l.say_line(l.compose_at(recno), line, 27);
    l.say_in(l.scheme.c_cyan, line, 58, {kRightEdge, sizeof kRightEdge});
  }
  l.screen.say(line, 22, bottom_border(35));
}

void two_columns(const Listing& l) {
  int64_t recno = 1;
  for (int line = kFirstFieldRow; line < kEndFieldRow; ++line) {
    l.screen.say(line, 13, {kLeftEdge, sizeof kLeftEdge});
    const FieldLine first = l.compose_at(recno);
    const FieldLine second =
        l.next_column_exists(recno) ? l.compose_at(recno + kColumnRows) : FieldLine{};
    l.say_line(first, line, 15);
    l.say_line(second, line, 42);
    l.say_in(l.scheme.c_cyan, line, 68, {kRightEdge, sizeof kRightEdge});
    recno = l.skip(recno, 1);
  }
  l.screen.say(kEndFieldRow, 13, bottom_border(54));
}

// Draws the row of field `recno` and those one and two columns on (where they exist);
// gives the next row's record number.
int64_t three_column_row(const Listing& l, int line, int64_t recno) {
  const bool second = l.next_column_exists(recno);
  const bool third = second && l.next_column_exists(recno + kColumnRows);
  // An absent column's empty colour string restores the start colours and its empty
  // line writes nothing.
  l.say_line(l.eof(recno) ? FieldLine{} : l.compose_at(recno), line, 1);
  l.say_line(second ? l.compose_at(recno + kColumnRows) : FieldLine{}, line, 28);
  l.say_line(third ? l.compose_at(recno + 2 * kColumnRows) : FieldLine{}, line, 55);
  l.screen.set_color(l.scheme.c_cyan);
  return l.eof(recno) ? recno : recno + 1;
}

void three_columns(const Listing& l, int pages) {
  int64_t recno = 1;
  for (int page = 1; page <= pages; ++page) {
    // In the current colour: c_cyan on the first page, the prompt's c_yellow later.
    l.screen.clear_rest(kFirstFieldRow, 1);
    for (int line = kFirstFieldRow; line < kEndFieldRow; ++line) {
      recno = three_column_row(l, line, recno);
    }
    if (page < pages) {
      l.say_in(l.scheme.c_yellow, kBot, 50, "Press any key to continue..");
      // Any key goes on; it stays the last key, and nothing asks what it was.
      l.keyboard.wait_key();
      recno = l.skip(static_cast<int64_t>(page) * kPageFields + 1, 0);
    }
  }
}

}  // namespace

void display(Screen& screen, Keyboard& keyboard, std::span<const StructureRecord> records,
             const ColorScheme& scheme) {
  const Listing listing{screen, keyboard, records, scheme};
  const auto tfields = static_cast<int64_t>(records.size());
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
