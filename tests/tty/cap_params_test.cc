#include "tty/cap_params.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tabscope {
namespace {

TEST(CapParams, TheLanguageByCase) {
  struct Case {
    const char* cap;
    std::initializer_list<int> params;
    const char* want;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
      {"\x1b[%p1%dX", {31}, "\x1b[31X"},
      {"%p1%c\x1b[%p2%{1}%-%db", {'q', 6}, "q\x1b[5b"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {3}, "\x1b[33m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {12}, "\x1b[94m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
       {100},
       "\x1b[38;5;100m"},
      {"\x1b[H\x1b[J$<50>", {}, "\x1b[H\x1b[J"},  // padding dropped
      {"\x1b[%p1%dA$<5*/>", {2}, "\x1b[2A"},      // with its flags
      {"a$b$<x>", {}, "a$b$<x>"},                 // not padding
      {"%p1%03d|%p1%2d|%p1%x|%p1%:-3d|", {7}, "007| 7|7|7  |"},
      {"%p1%Pa%ga%ga%+%d %'A'%c %%", {21}, "42 A %"},
      {"%?%p1%t%?%p2%tboth%eone%;%enone%;", {1, 0}, "one"},
      {"%?%p1%t%?%p2%tboth%eone%;%enone%;", {0, 1}, "none"},
      {"%p1%{3}%m%d %p1%!%d %p1%~%d", {7}, "1 0 -8"},
      {"\x1b[%p1%d", {}, "\x1b[0"},  // a missing parameter counts as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand_cap(c.cap, c.params), c.want) << c.cap;
  }
}

std::string without_padding(std::string s) {
  return std::regex_replace(s, std::regex(R"(\$<[0-9.*/]+>)"), "");
}

// Every parameterized string the engine uses, on every terminal it is tested on,
// expands as the terminal library expands it.
TEST(CapParams, AgreesWithTheLibraryOnEveryTerminal) {
  const char* terms[] = {"xterm-256color", "xterm", "screen", "screen-256color", "tmux-256color",
                         "linux",          "vt100", "vt220",  "xterm-mono",      "rxvt-unicode"};
  const char* caps[] = {"cup", "cud", "cuu", "cuf",   "cub",   "hpa",
                        "vpa", "ech", "rep", "setaf", "setab", "ich"};
  for (const char* term : terms) {
    int status = 0;
    ASSERT_EQ(setupterm(term, STDOUT_FILENO, &status), OK) << term;
    for (const char* name : caps) {
      char* cap = tigetstr(name);
      if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;
      for (const auto& [a, b] : {std::pair{0, 0}, {1, 2}, {24, 79}, {7, 15}, {'q', 5}, {99, 255}}) {
        const std::string want = without_padding(tiparm(cap, a, b));
        EXPECT_EQ(expand_cap(cap, {a, b}), want) << term << " " << name << " " << a << "," << b;
      }
    }
    del_curterm(cur_term);
  }
}

}  // namespace
}  // namespace tabscope
