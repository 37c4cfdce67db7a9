/*
 * Runs input fields against scripted keys. A test registers a string with get, along with a
 * picture and a check, and read then edits it until a key is allowed to end the field. With
 * confirm off, an accepted character ends the field at once; with confirm on, Enter is needed. The
 * string belongs to the test and is changed in place, so the check's lambda sees the new value
 * through its reference.
 */
#include "runtime/input_field.h"

#include <gtest/gtest.h>

#include "runtime/keys.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using test::ScriptedConsole;

struct ReplyCase {
  const char* name;
  std::vector<int> keys;
  const char* reply;  // the variable after READ
  int lastkey;
  std::size_t keys_left;
};

// The reply prompt: a one-character field at (24, 78), picture "!", check Y or N.
TEST(InputField, OneCharacterReplyField) {
  // The picture "!" raises the stored letter but not lastkey, which stays the key as typed: 'n'
  // gives "N" with lastkey 'n'. Escape passes the check by and restores the starting value. In the
  // first case 'z' must stay unread.
  const ReplyCase cases[] = {
      {"n ends at once", {'n', 'z'}, "N", 'n', 1},
      {"Y ends at once", {'Y'}, "Y", 'Y', 0},
      {"x is refused, then y", {'x', 'y'}, "Y", 'y', 0},
      {"Enter on the blank field stays", {kKeyEnter, 'N'}, "N", 'N', 0},
      {"arrows leave only through the check", {kKeyUp, kKeyDown, 'y'}, "Y", 'y', 0},
      {"Escape gives back the blank", {kKeyEscape}, " ", kKeyEscape, 0},
      {"Escape after a refused x", {'x', kKeyEscape}, " ", kKeyEscape, 0},
      {"Backspace blanks, special keys are ignored",
       {'x', kKeyBackspace, kKeyHome, 'n'},
       "N",
       'n',
       0},
  };
  for (const ReplyCase& c : cases) {
    Screen screen;
    ScriptedConsole console;
    for (int k : c.keys) console.type({k});
    Keyboard kb(console, screen);
    InputFields gets;
    gets.set_confirm(false);
    std::string reply = " ";
    screen.set_color("BG+/N,N/BG");
    // This string names only the standard pair, so the enhanced pair N/BG set just before stays in
    // force. The field is drawn in that pair, hence attribute 30h below.
    screen.set_color("GR+/N");
    // The 19 characters end at column 76 and leave the cursor at 77. The field starts one column
    // further on, at 78.
    screen.say(24, 58, "VIEW Another (Y/N)?");
    // The empty test is needed because find reports an empty string as found at position 0.
    gets.get(screen, reply, "!",
             [&] { return !reply.empty() && std::string("YN").find(reply) != std::string::npos; });
    EXPECT_EQ(screen.cell(24, 78).attr, 0x30) << c.name;
    EXPECT_EQ(screen.cell(24, 77).ch, ' ') << c.name;
    gets.read(screen, kb);
    EXPECT_EQ(reply, c.reply) << c.name;
    EXPECT_EQ(kb.lastkey(), c.lastkey) << c.name;
    EXPECT_EQ(console.keys_left(), c.keys_left) << c.name;
    // read drops the fields it has handled, so the next read starts with none.
    EXPECT_EQ(gets.size(), 0u);
  }
}

TEST(InputField, RefusedCharacterStaysShownWithTheCursorOnIt) {
  Screen screen;
  ScriptedConsole console{'x', 'n'};
  Keyboard kb(console, screen);
  InputFields gets;
  gets.set_confirm(false);
  std::string reply = " ";
  screen.say(24, 58, "VIEW Another (Y/N)?");
  gets.get(screen, reply, "!", [&] { return reply == "Y" || reply == "N"; });
  gets.read(screen, kb);
  // The screen shown while waiting for the second key.
  const Screen::Saved& waiting = console.shown().at(1);
  EXPECT_EQ(waiting.cells[24 * kCols + 78].ch, 'X');
  EXPECT_EQ(waiting.cursor, (Cursor{24, 78}));
  EXPECT_EQ(screen.cell(24, 78).ch, 'N');
}

TEST(InputField, ConfirmOnWaitsForEnter) {
  Screen screen;
  ScriptedConsole console{'y', 'n', kKeyEnter};
  Keyboard kb(console, screen);
  // Confirm is left at its initial setting, which is on. The 'y' passes the check yet does not end
  // the field; 'n' then replaces it, and Enter finishes.
  InputFields gets;
  std::string reply = " ";
  gets.get(screen, reply, "!", [&] { return reply == "Y" || reply == "N"; });
  gets.read(screen, kb);
  EXPECT_EQ(reply, "N");
  EXPECT_EQ(kb.lastkey(), kKeyEnter);
}

TEST(InputField, WithoutPictureLettersKeepTheirCase) {
  Screen screen;
  ScriptedConsole console{'q'};
  Keyboard kb(console, screen);
  InputFields gets;
  gets.set_confirm(false);
  std::string value = " ";
  // With no check function the first character is accepted, and confirm off ends the field there.
  gets.get(screen, value, "", nullptr);
  gets.read(screen, kb);
  EXPECT_EQ(value, "q");
}

}  // namespace
}  // namespace tabscope
