#include "program/tabscope.h"

#include "base/text.h"
#include "picker/getfile.h"
#include "program/summary.h"
#include "report/layout.h"
#include "runtime/keys.h"
#include "runtime/program_exit.h"

namespace tabscope {

namespace {

constexpr char kStandBy[] = "Please STAND BY...  Analyzing Database Fields...";
constexpr char kPrompt[] = "VIEW Another (Y/N)?";
// The tables the picker lists, and where its frame stands.
constexpr std::string_view kMask = "*.dbf";
constexpr Frame kPickerFrame{5, 30, 20, 50};

// VIEW Another on the bottom row, in c_yellow; returns the reply ("Y" or "N", or what
// the field held when Escape left it). The fields are dropped before and after.
std::string reply_prompt(Screen& screen, Keyboard& keyboard, InputFields& gets,
                         const ColorScheme& scheme) {
  screen.set_color(scheme.c_yellow);
  gets.clear();
  std::string reply(1, ' ');
  screen.say(kBot, 58, kPrompt);
  gets.get(screen, reply, "!", [&reply] { return ans(reply); });
  gets.read(screen, keyboard);
  gets.clear();
  return reply;
}

}  // namespace

ColorScheme color_scheme(bool color_display) {
  static const ColorScheme kColor{.c_green = "G+/N",
                                  .c_cyan = "BG+/N,N/BG",
                                  .r_cyan = "N/BG,BG+/N",
                                  .c_red = "R+/N",
                                  .c_magenta = "RB+/N",
                                  .c_yellow = "GR+/N",
                                  .c_white = "W+/N"};
  static const ColorScheme kMonochrome{.c_green = "W/N",
                                       .c_cyan = "W/N,N/W",
                                       .r_cyan = "N/W,W/N",
                                       .c_red = "W/N",
                                       .c_magenta = "W/N",
                                       .c_yellow = "W/N",
                                       .c_white = "W/N"};
  return color_display ? kColor : kMonochrome;
}

bool ans(const std::string& reply) {
  return !reply.empty() && std::string("YN").find(reply) != std::string::npos;
}

void main_loop_pass(Session& s) {
  s.clear();
  s.screen.set_color(s.scheme.c_cyan);
  s.fname = getfile(s.screen, s.keyboard, s.search, s.scheme, kMask, kPickerFrame);
  s.clear();
  if (s.keyboard.lastkey() == kKeyEscape) throw ProgramExit{0};

  s.screen.set_color(s.scheme.c_yellow);
  s.screen.say(11, 18, kStandBy);
  s.keyboard.present();  // stands on the terminal while the table is read
  structure_summary(s);

  s.reply = reply_prompt(s.screen, s.keyboard, s.gets, s.scheme);
  s.tables.close_all();
  s.clear();
  if (text_equals(s.reply, "N")) throw ProgramExit{0};
}

void tabscope(Session& s) {
  s.scheme = color_scheme(s.screen.iscolor());
  s.gets.set_confirm(false);
  for (;;) main_loop_pass(s);
}

}  // namespace tabscope
