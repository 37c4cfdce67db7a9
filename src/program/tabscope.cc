#include "program/tabscope.h"

#include "base/dir_search.h"
#include "base/text.h"
#include "dbf/tables.h"
#include "picker/getfile.h"
#include "program/summary.h"
#include "report/layout.h"
#include "runtime/input_field.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {

constexpr char kStandBy[] = "Please STAND BY...  Analyzing Database Fields...";
constexpr char kPrompt[] = "VIEW Another (Y/N)?";
// Where the picker's frame stands.
constexpr PickerBox kPickerFrame{5, 30, 20, 50};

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
  static constexpr ColorScheme kColor{.c_green = "G+/N",
                                      .c_cyan = "BG+/N,N/BG",
                                      .r_cyan = "N/BG,BG+/N",
                                      .c_red = "R+/N",
                                      .c_magenta = "RB+/N",
                                      .c_yellow = "GR+/N",
                                      .c_white = "W+/N"};
  static constexpr ColorScheme kMonochrome{.c_green = "W/N",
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

namespace {

// The main procedure. It owns the services its passes run on; what one pass makes (the
// chosen name, the summary, the reply) lives in that pass. What carries from one pass to
// the next is the screen (its colours), the last key and the settings of the fields.
class MainProcedure {
 public:
  MainProcedure(Screen& screen, Console& console)
      : screen_(screen), keyboard_(console, screen), scheme_(color_scheme(screen.iscolor())) {
    gets_.set_confirm(false);
  }

  // One pass of the main loop, from clearing the screen to the reply prompt and the
  // clearing after it; `chosen` stands in for the picker's answer when given. False when
  // the pass ends the program by its own rule (Escape in the picker, the answer N).
  bool pass(const std::optional<std::string>& chosen) {
    clear();
    screen_.set_color(scheme_.c_cyan);
    const std::string fname =
        chosen ? *chosen : getfile(screen_, keyboard_, search_, scheme_, kMask, kPickerFrame);
    clear();
    // The key that ended the picker (none yet when a table was named at start); after a
    // message that ran out of time, still the last key of the pass before.
    if (keyboard_.lastkey() == kKeyEscape) return false;

    screen_.set_color(scheme_.c_yellow);
    screen_.say(11, 18, kStandBy);
    keyboard_.present();  // stands on the terminal while the table is read
    // The summary draws its counts and totals; nothing later in the pass reads them.
    structure_summary(screen_, keyboard_, tables_, fname, scheme_);

    const std::string reply = reply_prompt(screen_, keyboard_, gets_, scheme_);
    tables_.close_all();
    clear();
    return !text_equals(reply, "N");
  }

 private:
  // CLEAR: blanks the screen in the standard colour, cursor to (0, 0), drops the fields.
  void clear() {
    screen_.clear();
    gets_.clear();
  }

  Screen& screen_;
  Keyboard keyboard_;
  InputFields gets_;
  Tables tables_;
  DirSearch search_;
  const ColorScheme scheme_;
};

}  // namespace

void tabscope(Screen& screen, Console& console, const std::optional<std::string>& first_table) {
  MainProcedure procedure(screen, console);
  if (!procedure.pass(first_table)) return;
  while (procedure.pass(std::nullopt)) {
  }
}

}  // namespace tabscope
