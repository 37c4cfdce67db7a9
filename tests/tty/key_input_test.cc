/*
 * Feeds bytes to a KeyInput with made-up clock times and checks which keys come out. Both feed and
 * next are told the time, so the escape delay is tested without sleeping. Complete keys queue up
 * until next takes them, while an unfinished sequence is held back and sets the deadline.
 */
#include "tty/key_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "runtime/keys.h"

namespace tabscope {
namespace {

using namespace std::chrono_literals;
using Clock = KeyInput::Clock;

const Clock::time_point kStart{};

KeyInput xterm_input(bool utf8 = true) {
  return KeyInput({{"\x1bOA", kKeyUp}, {"\x7f", kKeyBackspace}}, utf8);
}

// Every key `input` gives at `now`.
std::vector<int> keys_at(KeyInput& input, Clock::time_point now) {
  // Taking a key removes it, so this empties the queue; bytes still within the delay stay held.
  std::vector<int> keys;
  while (const std::optional<int> key = input.next(now)) keys.push_back(*key);
  return keys;
}

TEST(KeyInput, ALoneEscapeIsEscapeOnceTheDelayIsOver) {
  KeyInput input = xterm_input();
  input.feed("a\x1b", kStart);
  EXPECT_EQ(keys_at(input, kStart), std::vector<int>{'a'});
  EXPECT_EQ(input.deadline(), kStart + KeyInput::kEscapeDelay);
  // The limit is inclusive: nothing at 24ms, the key at exactly 25ms.
  EXPECT_EQ(keys_at(input, kStart + 24ms), std::vector<int>{});
  EXPECT_EQ(keys_at(input, kStart + 25ms), std::vector<int>{kKeyEscape});
  EXPECT_EQ(input.deadline(), std::nullopt);
}

TEST(KeyInput, TheRestOfASequenceWithinTheDelayCompletesIt) {
  KeyInput input = xterm_input();
  input.feed("\x1bO", kStart);
  input.feed("A\x7f", kStart + 20ms);
  EXPECT_EQ(keys_at(input, kStart + 20ms), (std::vector<int>{kKeyUp, kKeyBackspace}));
}

TEST(KeyInput, EachReadRestartsTheDelay) {
  KeyInput input = xterm_input();
  input.feed("\x1b", kStart);
  input.feed("[1", kStart + 20ms);
  EXPECT_EQ(input.deadline(), kStart + 20ms + KeyInput::kEscapeDelay);
  // 30ms is past the first read's deadline of 25ms, but the second read moved it to 45ms.
  EXPECT_EQ(keys_at(input, kStart + 30ms), std::vector<int>{});
  EXPECT_EQ(keys_at(input, kStart + 45ms), std::vector<int>{kKeyOther});
}

TEST(KeyInput, CharactersAroundSequencesInBothLocales) {
  KeyInput utf8 = xterm_input(true);
  // é, then a character cut short by a sequence: only the sequence counts.
  utf8.feed("\xc3\xa9\xc3\x1bOA\xa9z", kStart);
  // The lone \xc3 and the \xa9 after the arrow give no key, not even kKeyOther.
  EXPECT_EQ(keys_at(utf8, kStart), (std::vector<int>{0x82, kKeyUp, 'z'}));
  KeyInput latin = xterm_input(false);
  latin.feed("\xe9z\r", kStart);
  EXPECT_EQ(keys_at(latin, kStart), (std::vector<int>{kKeyOther, 'z', kKeyEnter}));
}

// Keys typed while some are still untaken come after them, however many were taken.
TEST(KeyInput, KeysReadBeforeTheLastAreTakenComeAfterThem) {
  KeyInput input = xterm_input();
  input.feed("abc", kStart);
  EXPECT_EQ(input.next(kStart), 'a');
  // b and c are still queued here, so d and the arrow must line up behind them.
  input.feed("d\x1bOA", kStart);
  EXPECT_EQ(input.next(kStart), 'b');
  input.feed("e", kStart);
  EXPECT_EQ(keys_at(input, kStart), (std::vector<int>{'c', 'd', kKeyUp, 'e'}));
  EXPECT_FALSE(input.holds_input());
}

TEST(KeyInput, DiscardForgetsKeysAndHeldBytes) {
  KeyInput input = xterm_input();
  input.feed("ab\x1b", kStart);
  input.discard();
  EXPECT_EQ(input.deadline(), std::nullopt);
  // Had the escape survived the discard, it would be a key by now.
  EXPECT_EQ(keys_at(input, kStart + 1s), std::vector<int>{});
  input.feed("c", kStart + 1s);
  EXPECT_EQ(keys_at(input, kStart + 1s), std::vector<int>{'c'});
}

}  // namespace
}  // namespace tabscope
