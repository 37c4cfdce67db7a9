/*
 * Drives the keyboard reads from a scripted console. inkey either returns at once or waits a
 * number of seconds, giving 0 when no key comes, while wait_key blocks until there is one. A
 * kPause entry in the script stands for a time without keys: a timed read runs out on it, and
 * wait_key passes over it.
 */
#include "runtime/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "runtime/keys.h"
#include "support/scripted_console.h"

namespace tabscope {
namespace {

using namespace std::chrono_literals;
using test::kPause;
using test::ScriptedConsole;

TEST(Keyboard, InkeyWithoutWaitTakesAKeyOrGivesZero) {
  Screen screen;
  ScriptedConsole console{'a'};
  Keyboard kb(console, screen);
  EXPECT_EQ(kb.lastkey(), 0);
  EXPECT_EQ(kb.inkey(), 'a');
  EXPECT_EQ(kb.inkey(), 0);
  EXPECT_EQ(kb.lastkey(), 'a') << "a read that takes no key leaves the last key";
}

TEST(Keyboard, TimedInkeyRunsOutOrTakesTheKey) {
  Screen screen;
  ScriptedConsole console{kPause, kKeyEscape};
  Keyboard kb(console, screen);
  EXPECT_EQ(kb.inkey(3), 0);
  EXPECT_EQ(kb.lastkey(), 0);
  EXPECT_EQ(kb.inkey(3), kKeyEscape);
  EXPECT_EQ(kb.lastkey(), kKeyEscape);
  // Both waits are recorded at the full three seconds, including the one that a key ended.
  EXPECT_EQ(console.timed_waits(), (std::vector<std::chrono::milliseconds>{3s, 3s}));
}

TEST(Keyboard, WaitKeyBlocksAndKeepsOrder) {
  Screen screen;
  ScriptedConsole console{kPause, kKeyDown, kKeyUp};
  Keyboard kb(console, screen);
  EXPECT_EQ(kb.wait_key(), kKeyDown);
  EXPECT_EQ(kb.wait_key(), kKeyUp);
  EXPECT_EQ(kb.lastkey(), kKeyUp);
  // A blocking read on an exhausted script throws, so a test that reads too much fails and does
  // not hang.
  EXPECT_THROW(kb.wait_key(), test::ScriptEnded);
}

TEST(Keyboard, ShowsTheScreenBeforeEveryRead) {
  Screen screen;
  ScriptedConsole console{'x'};
  Keyboard kb(console, screen);
  screen.say(0, 0, "shown");
  kb.inkey();
  ASSERT_EQ(console.shown().size(), 1u);
  EXPECT_EQ(test::row_text(console.shown()[0], 0, 0, 5), "shown");
}

}  // namespace
}  // namespace tabscope
