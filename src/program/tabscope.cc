#include "program/tabscope.h"

#include "program/summary.h"
#include "picker/getfile.h"
#include "runtime/keys.h"
#include "runtime/program_exit.h"

namespace tabscope {

namespace {

constexpr char kStandBy[] = "Please STAND BY...  Analyzing Database Fields...";
constexpr char kPrompt[] = "VIEW Another (Y/N)?";

// Text equality of the system: `a` begins with `b`.
bool text_equals(const std::string& a, const std::string& b) {
  return a.rfind(b, 0) == 0;
}

void reply_prompt(Session& s) {
  s.screen.set_color(s.c_yellow);
  s.gets.clear();
  s.reply = " ";
  s.screen.say(s.bot, 58, kPrompt);
  s.gets.get(s.screen, s.reply, "!", [&s] { return ans(s.reply); });
  s.gets.read(s.screen, s.keyboard);
  s.gets.clear();
}

}  // namespace

void set_color_scheme(Session& s, bool color_display) {
  if (color_display) {
    s.c_green = "G+/N";
    s.c_cyan = "BG+/N,N/BG";
    s.r_cyan = "N/BG,BG+/N";
    s.c_red = "R+/N";
    s.c_magenta = "RB+/N";
    s.c_yellow = "GR+/N";
    s.c_white = "W+/N";
  } else {
    s.c_green = s.c_red = s.c_magenta = s.c_yellow = s.c_white = "W/N";
    s.c_cyan = "W/N,N/W";
    s.r_cyan = "N/W,W/N";
  }
}

bool ans(const std::string& reply) {
  return !reply.empty() && std::string("YN").find(reply) != std::string::npos;
}

void main_loop_pass(Session& s) {
  s.clear();
  s.bot = 24;
  s.mask = "*.dbf";
  s.screen.set_color(s.c_cyan);
  getfile(s, s.mask, s.fname, 5, 30, 20, 50);
  s.clear();
  if (s.keyboard.lastkey() == kKeyEscape) throw ProgramExit{0};

  s.screen.set_color(s.c_yellow);
  s.screen.say(11, 18, kStandBy);
  s.keyboard.present();  // stands on the terminal while the table is read
  structure_summary(s);

  reply_prompt(s);
  s.tables.close_all();
  s.clear();
  if (text_equals(s.reply, "N")) throw ProgramExit{0};
}

void tabscope(Session& s) {
  set_color_scheme(s, s.screen.iscolor());
  s.gets.set_confirm(false);
  for (;;) main_loop_pass(s);
}

}  // namespace tabscope
