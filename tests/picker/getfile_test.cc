#include "picker/getfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/keys.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::kPause;
using test::row_text;

constexpr char kCyan[] = "BG+/N,N/BG";
constexpr char kBar[] = "N/BG,BG+/N";
constexpr char kHint[] = "Cursor up/down, CR to select, ESC to exit";
constexpr int kFirstRow = 6;
constexpr int kLastRow = 19;
// The main procedure's frame.
constexpr PickerBox kFrame{5, 30, 20, 50};
// The picker draws in c_cyan and r_cyan only.
const ColorScheme kScheme = [] {
  ColorScheme scheme;
  scheme.c_cyan = kCyan;
  scheme.r_cyan = kBar;
  return scheme;
}();

std::string padded(std::string s, std::size_t width = kCols) {
  s.resize(width, ' ');
  return s;
}

// One character per cell: '.' bright cyan on black, '#' the bar, 'x' anything else.
std::string attr_map(const Screen::Saved& shown, int row) {
  std::string map;
  for (int c = 0; c < kCols; ++c) {
    const uint8_t a = shown.cells[row * kCols + c].attr;
    map.push_back(a == 0x0B ? '.' : a == 0x30 ? '#' : 'x');
  }
  return map;
}

// Checks rows 4 to 22 of a shown screen: title, frame, `visible` list lines from row 6
// down (as shown, without the leading blank), the bar on `bar_row`, `message` on row 21.
void expect_picker(const Screen::Saved& shown, const std::vector<std::string>& visible, int bar_row,
                   const std::string& message) {
  const std::string edge(19, '\xCD');
  std::vector<std::string> rows = {
      padded(std::string(30, ' ') + " Database Directory"),
      padded(std::string(30, ' ') + "\xC9" + edge + "\xBB"),
  };
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - kFirstRow);
    const std::string line = i < visible.size() ? " " + visible[i] : "";
    rows.push_back(padded(std::string(30, ' ') + "\xBA" + padded(line, 19) + "\xBA"));
  }
  rows.push_back(padded(std::string(30, ' ') + "\xC8" + edge + "\xBC"));
  rows.push_back(padded(message));
  rows.push_back(padded(kHint));
  for (int r = 4; r <= 22; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(row_text(shown, r), rows[static_cast<std::size_t>(r - 4)]);
    std::string attrs(kCols, '.');
    if (r == bar_row) attrs.replace(31, 19, 19, '#');
    EXPECT_EQ(attr_map(shown, r), attrs);
  }
}

// How the list changed from one shown screen to the next: by a scroll of one line (+1
// up, -1 down) or none (0), and how many list lines differ from the scrolled list. A
// move that fits neither reports 99 lines.
struct ListMove {
  int scrolled = 0;
  int lines = 99;
  bool outside_alone = true;  // every cell outside the list stayed as it was
};

ListMove moves(const Screen::Saved& before, const Screen::Saved& after) {
  auto list_cell = [](int row, int col) {
    return row >= kFirstRow && row <= kLastRow && col >= 31 && col <= 49;
  };
  ListMove best;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const bool same = after.cells[r * kCols + c] == before.cells[r * kCols + c];
      if (!list_cell(r, c) && !same) best.outside_alone = false;
    }
  }
  for (const int shift : {0, 1, -1}) {
    int lines = 0;
    for (int r = kFirstRow; r <= kLastRow; ++r) {
      const int from = r + shift;
      bool same = list_cell(from, 31);
      for (int c = 31; c <= 49 && same; ++c) {
        same = after.cells[r * kCols + c] == before.cells[from * kCols + c];
      }
      lines += same ? 0 : 1;
    }
    // Two lines at most: the one the bar leaves and the one it comes to.
    if (lines <= 2 && lines < best.lines) {
      best.scrolled = shift;
      best.lines = lines;
    }
  }
  return best;
}

// `count` consecutive entries of `names` from `first` (0-based).
std::vector<std::string> slice(const std::vector<std::string>& names, std::size_t first,
                               std::size_t count) {
  return {names.begin() + static_cast<long>(first),
          names.begin() + static_cast<long>(std::min(first + count, names.size()))};
}

class Picker : public ::testing::Test {
 protected:
  Picker() { here.emplace(dir.path()); }

  // Creates `count` empty tables and returns their names in the order the search gives.
  std::vector<std::string> make_tables(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%02d.DBF", i);
      test::write_bytes(dir.file(name), {});
    }
    return listed();
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    DirSearch search;
    for (std::string n = search.getfirst("*.dbf"); !n.empty(); n = search.getnext()) {
      names.push_back(n);
    }
    return names;
  }

  // Runs the picker with the main procedure's frame over a screen that holds something,
  // and checks that the screen, the cursor and the colour are as before.
  void run(std::initializer_list<int> keys) {
    console.type(keys);
    screen.set_color("W/B");
    for (int r = 0; r < kRows; ++r)
      screen.say(r, 0, std::string(kCols, static_cast<char>('a' + r)));
    screen.set_cursor({12, 34});
    screen.set_color(kCyan);
    const Screen::Saved before = screen.save();
    try {
      file = getfile(screen, keyboard, search, kScheme, "*.dbf", kFrame);
    } catch (...) {
      expect_restored(before);
      throw;
    }
    expect_restored(before);
  }
  void expect_restored(const Screen::Saved& before) {
    EXPECT_EQ(screen.cells(), before.cells);
    EXPECT_EQ(screen.cursor(), before.cursor);
    EXPECT_EQ(screen.standard_attr(), 0x0B);
  }
  // The screen shown when the picker waited after `keys` keys of the choosing loop.
  const Screen::Saved& after_keys(std::size_t keys) const { return console.shown().at(keys); }

  test::TempDir dir;
  std::optional<test::ScopedChdir> here;
  Screen screen;
  test::ScriptedConsole console;
  Keyboard keyboard{console, screen};
  DirSearch search;
  std::string file = "not set";
};

TEST_F(Picker, MessagesWaitThreeSecondsOrForAKey) {
  const struct {
    int tables;
    int key;  // kPause lets the wait run out
    const char* message;
  } cases[] = {
      {0, kPause, "No matching files for *.dbf"},
      {0, kKeyEscape, "No matching files for *.dbf"},
      {99, kPause, "Too many files...."},
      {99, 'q', "Too many files...."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tables) + " tables, key " + std::to_string(c.key));
    test::TempDir folder;
    test::ScopedChdir in(folder.path());
    for (int i = 0; i < c.tables; ++i) {
      test::write_bytes(folder.file("M" + std::to_string(i) + ".dbf"), {});
    }
    test::ScriptedConsole keys{'x'};
    Keyboard keyboard(keys, screen);
    keyboard.inkey();  // the last key from before the call
    keys.type({c.key});
    screen.set_color(kCyan);
    const Screen::Saved before = screen.save();
    EXPECT_EQ(getfile(screen, keyboard, search, kScheme, "*.dbf", kFrame), "");
    EXPECT_EQ(keyboard.lastkey(), c.key == kPause ? 'x' : c.key);
    // The message stands three seconds, unless a key comes first.
    EXPECT_EQ(keys.timed_waits(), std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)});
    EXPECT_EQ(keys.blocking_waits(), 0);
    EXPECT_EQ(keys.keys_left(), 0u);
    expect_picker(keys.shown().back(), {}, -1, c.message);
    EXPECT_EQ(screen.cells(), before.cells);
  }
}

TEST_F(Picker, NinetyEightTablesAreListedAndAllReachable) {
  const std::vector<std::string> names = make_tables(98);
  ASSERT_EQ(names.size(), 98u);
  std::vector<int> keys(97, kKeyDown);
  keys.push_back(kKeyDown);
  for (const int k : keys) console.type({k});
  run({kKeyEnter});
  expect_picker(after_keys(0), slice(names, 0, 14), kFirstRow, "Please wait...");
  expect_picker(after_keys(97), slice(names, 84, 14), kLastRow, "Please wait...");
  EXPECT_EQ(after_keys(98).cells, after_keys(97).cells);
  EXPECT_EQ(file, names[97]);
  EXPECT_EQ(keyboard.lastkey(), kKeyEnter);
}

TEST_F(Picker, OneTableIsHighlightedAndOtherKeysDoNothing) {
  const std::vector<std::string> names = make_tables(1);
  run({kKeyUp, kKeyDown, 'a', kKeyPageDown, kKeyHome, kKeyEnter});
  expect_picker(after_keys(0), names, kFirstRow, "Please wait...");
  // One update before each of the six keys: the first already holds the whole picker,
  // frame, list and messages together.
  EXPECT_EQ(console.shown().size(), 6u);
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(after_keys(k).cells, after_keys(0).cells);
  // The cursor stands on the frame's right edge on the bar's row.
  EXPECT_EQ(after_keys(0).cursor, (Cursor{kFirstRow, 50}));
  EXPECT_EQ(file, "T01.DBF");
  EXPECT_EQ(keyboard.lastkey(), kKeyEnter);
}

TEST_F(Picker, FourteenTablesFillTheFrameWithoutScrolling) {
  const std::vector<std::string> names = make_tables(14);
  for (int i = 0; i < 14; ++i) console.type({kKeyDown});
  run({kKeyEnter});
  expect_picker(after_keys(0), names, kFirstRow, "Please wait...");
  expect_picker(after_keys(13), names, kLastRow, "Please wait...");
  EXPECT_EQ(after_keys(14).cells, after_keys(13).cells);
  for (std::size_t k = 1; k <= 14; ++k) {
    EXPECT_EQ(moves(after_keys(k - 1), after_keys(k)).scrolled, 0) << "key " << k;
  }
  EXPECT_EQ(file, names[13]);
}

TEST_F(Picker, FifteenTablesScrollAtBothEdges) {
  const std::vector<std::string> names = make_tables(15);
  for (int i = 0; i < 14; ++i) console.type({kKeyDown});
  for (int i = 0; i < 15; ++i) console.type({kKeyUp});
  run({kKeyEscape});
  expect_picker(after_keys(13), slice(names, 0, 14), kLastRow, "Please wait...");
  expect_picker(after_keys(14), slice(names, 1, 14), kLastRow, "Please wait...");
  expect_picker(after_keys(14 + 13), slice(names, 1, 14), kFirstRow, "Please wait...");
  expect_picker(after_keys(14 + 14), slice(names, 0, 14), kFirstRow, "Please wait...");
  EXPECT_EQ(after_keys(14 + 15).cells, after_keys(14 + 14).cells);  // no wrap at the top
  EXPECT_EQ(file, "");
  EXPECT_EQ(keyboard.lastkey(), kKeyEscape);
}

TEST_F(Picker, EachKeyChangesAtMostTwoLinesAndOneScroll) {
  make_tables(16);
  for (int i = 0; i < 16; ++i) console.type({kKeyDown});
  for (int i = 0; i < 16; ++i) console.type({kKeyUp});
  run({kKeyEscape});
  // shown[0]: the picker with its list; then one screen per key.
  ASSERT_EQ(console.shown().size(), 1u + 32u);
  int scrolls = 0;
  for (std::size_t k = 1; k <= 32; ++k) {
    SCOPED_TRACE("key " + std::to_string(k));
    const ListMove move = moves(after_keys(k - 1), after_keys(k));
    const bool at_an_end = k == 16 || k == 32;
    EXPECT_EQ(move.lines, at_an_end ? 0 : 2);
    EXPECT_TRUE(move.outside_alone);
    scrolls += move.scrolled != 0 ? 1 : 0;
  }
  EXPECT_EQ(scrolls, 4);  // two names below the frame, and back
}

TEST_F(Picker, LongAndForeignNamesStayInsideTheFrame) {
  const std::vector<std::string> on_disk = {"ROADS_NETWORK_2024.DBF",
                                            "Stra\xC3\x9F"
                                            "e.dbf",
                                            "\xFF\xFE odd\x01.dbf"};
  for (const std::string& n : on_disk) test::write_bytes(dir.file(n), {});
  const std::vector<std::string> names = listed();
  ASSERT_EQ(names.size(), 3u);
  std::vector<std::string> shown;
  for (const std::string& n : names) {
    shown.push_back(n == on_disk[0]   ? "ROADS_NETWORK~.DBF"
                    : n == on_disk[1] ? "Stra\xE1"
                                        "e.dbf"
                                      : "?? odd?.dbf");
  }
  for (std::size_t pick = 0; pick < names.size(); ++pick) {
    SCOPED_TRACE("pick " + std::to_string(pick));
    test::ScriptedConsole keys;
    Keyboard keyboard(keys, screen);
    for (std::size_t k = 0; k < pick; ++k) keys.type({kKeyDown});
    keys.type({kKeyEnter});
    screen.set_color(kCyan);
    const std::string chosen = getfile(screen, keyboard, search, kScheme, "*.dbf", kFrame);
    expect_picker(keys.shown().back(), shown, kFirstRow + static_cast<int>(pick), "Please wait...");
    EXPECT_EQ(chosen, names[pick]);
  }
}

TEST_F(Picker, ScreenIsRestoredWhenAWaitThrows) {
  make_tables(3);
  EXPECT_THROW(run({kKeyDown}), test::ScriptEnded);  // run() checks the screen
  EXPECT_EQ(file, "not set");
}

TEST_F(Picker, AnotherFrameKeepsItsListInside) {
  const std::vector<std::string> names = make_tables(5);
  console.type({kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
  screen.set_color(kCyan);
  // Two list rows, five columns inside.
  file = getfile(screen, keyboard, search, kScheme, "*.dbf", PickerBox{2, 10, 5, 16});
  const Screen::Saved& shown = console.shown().back();
  EXPECT_EQ(row_text(shown, 1, 10, 19), " Database Directory");
  // "T03.DBF" does not fit in four cells, nor does "~.DBF".
  EXPECT_EQ(row_text(shown, 3, 9, 9), " \xBA " + names[2].substr(0, 3) + "~\xBA ");
  EXPECT_EQ(row_text(shown, 4, 9, 9), " \xBA " + names[3].substr(0, 3) + "~\xBA ");
  EXPECT_EQ(attr_map(shown, 4).substr(11, 5), "#####");
  EXPECT_EQ(file, names[3]);
}

}  // namespace
}  // namespace tabscope
