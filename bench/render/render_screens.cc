/*
 * Draws two fixed screens into fresh models and returns them by value, setting each colour just
 * before the text meant to have it, so the calls must keep their order.
 */
#include "render_screens.h"

#include <cstdio>
#include <string>

namespace tabscope {
namespace {

constexpr const char* kFrame = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ";
// Indexed by field % 5 together with kTypeLetters, so both arrays must keep the same order and
// length.
constexpr const char* kTypeColors[] = {"RB+/N", "GR+/N", "G+/N", "BG+/N,N/BG", "R+/N"};
constexpr char kTypeLetters[] = {'C', 'N', 'D', 'L', 'M'};

std::string list_line(int entry) {
  char name[13];
  std::snprintf(name, sizeof name, "TABLE%03d.DBF", entry + 1);
  std::string line = std::string(" ") + name;
  // Pads to the 19 columns inside the frame, 31 to 49, so the bar spans its full width.
  line.resize(19, ' ');
  return line;
}

}  // namespace

Screen picker_screen(int bar) {
  Screen s;
  s.set_color("BG+/N,N/BG");
  s.clear();
  s.box(5, 30, 20, 50, kFrame);
  s.say(4, 30, " Database Directory");
  s.say(21, 0, "Please wait...");
  s.say(22, 0, "Cursor up/down, CR to select, ESC to exit");
  for (int i = 0; i < 14; ++i) {
    s.set_color(i == bar ? "N/BG,BG+/N" : "BG+/N,N/BG");
    s.say(6 + i, 31, list_line(i));
  }
  s.set_color("BG+/N,N/BG");
  return s;
}

Screen listing_screen() {
  Screen s;
  s.set_color("BG+/N,N/BG");
  s.clear();
  s.box(0, 0, 3, 79, kFrame);
  s.set_color("GR+/N");
  s.say(1, 30, "Structure of LISTING.DBF");
  for (int field = 0; field < 54; ++field) {
    const int kind = field % 5;
    char text[40];
    std::snprintf(text, sizeof text, "%3d FIELD_%03d  %c %4d %2d", field + 1, field + 1,
                  kTypeLetters[kind], 10 + field, kind == 1 ? 2 : 0);
    std::string line = text;
    line.resize(24, ' ');
    s.set_color(kTypeColors[kind]);
    // Fills 18 rows, then moves 27 columns right: field 40 lands on row 4 + 4 = 8, column 1 + 54 =
    // 55.
    s.say(4 + field % 18, 1 + 27 * (field / 18), line);
  }
  s.set_color("BG+/N,N/BG");
  s.say(24, 1, "Bytes Used:  489 Plus  0 Memo Bytes        1 Records");
  return s;
}

}  // namespace tabscope
