#include "tty/cap_params.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tabscope {
namespace {

std::string without_padding(std::string s) {
  return std::regex_replace(s, std::regex(R"(\$<[0-9.*/]+>)"), "");
}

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
      {"a$<5>bc$<1.5*>", {}, "abc"},
      {"%p1%p2%=%d%p1%p1%=%d", {3, 4}, "01"},
      {"%p1%p2%>%d%p2%p1%>%d%p1%p1%>%d", {5, 3}, "100"},
      {"%p1%p2%A%d%p1%p1%A%d%p2%p2%A%d", {2, 0}, "010"},
      {"%p1%p2%O%d%p2%p1%O%d%p2%p2%O%d", {2, 0}, "110"},
      {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", {6, 3}, "2 7 5"},
      {"%p1%p2%/%d %p1%{0}%/%d %p1%p2%*%d", {17, 5}, "3 0 85"},
      // A negative constant, which the library does not take (it reads digits only).
      {"%{-5}%d %{-5}%p1%+%d %{12}%d", {2}, "-5 -3 12"},
      {"%p1%.3d|%p2%.3d", {7, 1234}, "007|1234"},
      {"a%p1%sb", {7}, "ab"},       // no string parameters: %s prints nothing
      {"%p1%p2%s%d", {7, 9}, "7"},  // ... but takes its parameter off the stack
      // Seventeen values on a stack of sixteen: the deepest is lost.
      {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%d%d%d%d%d%d%d%"
       "d%d%d%d%d%d%d%d%d%d",
       {},
       "1716151413121110987654320"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand_cap(c.cap, c.params), c.want) << c.cap;
  }
}

// The table's strings that the terminal library expands too give what it gives (its
// padding dropped).
TEST(CapParams, TheLanguageAsTheLibrarySpeaksIt) {
  const struct {
    const char* cap;
    int a, b;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 4, 9},
      {"%p1%c\x1b[%p2%{1}%-%db", 'q', 6},
      {"a$<5>bc$<1.5*>", 0, 0},
      {"%p1%p2%=%d%p1%p1%=%d", 3, 4},
      {"%p1%p2%>%d%p2%p1%>%d%p1%p1%>%d", 5, 3},
      {"%p1%p2%A%d%p1%p1%A%d%p2%p2%A%d", 2, 0},
      {"%p1%p2%O%d%p2%p1%O%d%p2%p2%O%d", 2, 0},
      {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", 6, 3},
      {"%p1%p2%/%d %p1%p2%*%d %p1%{3}%m%d", 17, 5},
      {"%{12}%d %{12}%p1%+%d", 2, 0},
      {"%p1%.3d|%p2%.3d|%p1%03d|%p1%x", 7, 1234},
      {"%p1%Pa%ga%ga%+%d %'A'%c %%", 21, 0},
      {"%?%p1%t%?%p2%tboth%eone%;%enone%;", 1, 0},
  };
  int status = 0;
  ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &status), OK);
  for (const auto& c : cases) {
    EXPECT_EQ(expand_cap(c.cap, {c.a, c.b}), without_padding(tiparm(c.cap, c.a, c.b))) << c.cap;
  }
  del_curterm(cur_term);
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

// The string made ready once gives the bytes expand_cap gives, and knows their length
// without making them: the simple strings of the moves and the others alike.
TEST(CapParams, AStringMadeReadyExpandsAsTheLanguageDoes) {
  const struct {
    const char* cap;
    bool simple;
  } caps[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},                 // cup
      {"\x1b[%i%p1%d;%p2%dH$<5>", true},             // ... with padding
      {"\x1b[%p1%dX", true},                         // ech
      {"%i%i\x1b[%p1%d;%p2%dH", true},               // %i twice
      {"\x1b[%p2%d;%i%p1%dH", true},                 // %p2 before %i
      {"\x1b[%p3%d%%%p1%d", true},                   // a parameter never given, a literal %
      {"a$b$<x>%p1%d$<2*/>z%", true},                // not padding, padding, a % that ends it
      {"%p1%c\x1b[%p2%{1}%-%db", true},              // rep, a character and one taken away
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", true},         // vt52's cup
      {"\x1b[%p1%{1}%+%dG", true},                   // a constant added
      {"%i\x1b[%p3%{2}%+%d;%p1%{10}%-%dH", true},    // %i leaves %p3 as it is
      {"%p1%{123456}%+%d", false},                   // a constant longer than kept
      {"%p1%{1}%*%d", false},                        // another operation
      {"%p1%{1}%d", false},                          // a constant left on the stack
      {"%p1%03d", false},                            // a width
      {"\x1b[%pa%d", false},                         // no parameter number
      {"0123456789012345678901234567%p1%d", false},  // more text than is kept
      {"%p1%d%p1%d%p1%d%p1%d%p1%d", false},          // more parameters than are kept
  };
  std::vector<std::pair<std::string, bool>> all;
  for (const auto& c : caps) all.emplace_back(c.cap, c.simple);
  std::string increments;  // more %i than a slot counts
  for (int i = 0; i < 300; ++i) increments += "%i";
  all.emplace_back(increments + "%p1%d", false);
  for (const auto& [cap, simple] : all) {
    const ParamCap ready(cap);
    EXPECT_FALSE(ready.empty()) << cap;
    EXPECT_EQ(ready.simple(), simple) << cap;
    for (const auto& [a, b] : {std::pair{0, 0}, {1, 2}, {9, 10}, {24, 79}, {99, 100}, {-3, 5}}) {
      const std::string want = expand_cap(cap, {a, b});
      std::string got = "x";
      ready.append_to(got, a, b);
      EXPECT_EQ(got, "x" + want) << cap << " " << a << "," << b;
      EXPECT_EQ(ready.length(a, b), want.size()) << cap << " " << a << "," << b;
    }
  }
  EXPECT_TRUE(ParamCap().empty());
  EXPECT_TRUE(ParamCap("").empty());
}

// A colour string made ready gives the bytes expand_cap gives for each of the sixteen
// colours; the shapes it does not know are left to the interpreter.
TEST(CapParams, AColourStringMadeReadyExpandsAsTheLanguageDoes) {
  const struct {
    const char* cap;
    bool ready;
  } caps[] = {
      {"\x1b[3%p1%dm", true},  // eight colours
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},
      {"\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m", true},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m", true},       // no third choice
      {"\x1b[%?%p1%{12}%<%t9%p1%d%e%p1%{4}%<%tx%ey%;m", true},   // bounds out of order
      {"\x1b[%?%p1%{20}%<%t3%p1%d%e%?%p1%t%;%;m", true},         // the rest is for no colour asked
      {"\x1b[%?%p1%{8}%<%t3%i%p1%d%e9%p1%d%;m$<2>", true},       // %i inside a choice, padding
      {"\x1b[%?%p1%{8}%<%t3%%e%p1%d%e9%p1%d%;m", true},          // a doubled '%' before an 'e'
      {"\x1b[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm", false},  // the number after the choice
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%?%p1%{12}%<%t9%e1%;%;m", false},       // a choice within
      {"\x1b[%?%p1%{8}%<%t3%p1%d%;m", false},                             // no other choice
      {"\x1b[%?%p1%{8}%>%t3%p1%d%e9%p1%d%;m", false},                     // another test
      {"%p1%d\x1b[%?%p1%{8}%<%t3%e9%;m", false},                          // a parameter before
      {"\x1b[%?%p1%{8}%<%t3%e9%;%p1%dm", false},                          // ... and after
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%d", false},                        // never closed
      {"\x1b[%?%p1%{4}%<%t3%e%p1%{8}%<%t4%e%p1%{12}%<%t5%e6%;m", false},  // four choices
      {"\x1b[%p1%03dm", false},                                           // a width
  };
  for (const auto& c : caps) {
    const ColorCap ready(c.cap);
    EXPECT_EQ(ready.ready(), c.ready) << c.cap;
    if (!ready.ready()) continue;
    for (int colour = 0; colour < ColorCap::kColors; ++colour) {
      EXPECT_EQ(ready.expand(colour), expand_cap(c.cap, {colour})) << c.cap << " " << colour;
    }
  }
  EXPECT_FALSE(ColorCap().ready());
  EXPECT_FALSE(ColorCap("").ready());
}

// The colour strings of every terminal tested are made ready, and expand as the library
// expands them.
TEST(CapParams, TheColourStringsOfEveryTerminal) {
  const char* terms[] = {"xterm-256color", "xterm",         "screen", "screen-256color",
                         "tmux-256color",  "linux",         "vt100",  "xterm-mono",
                         "rxvt-unicode",   "putty-256color"};
  for (const char* term : terms) {
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) continue;  // putty's may be missing
    for (const char* name : {"setaf", "setab"}) {
      char* cap = tigetstr(name);
      if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;
      const ColorCap ready(cap);
      ASSERT_TRUE(ready.ready()) << term << " " << name;
      for (int c = 0; c < ColorCap::kColors; ++c) {
        EXPECT_EQ(ready.expand(c), without_padding(tiparm(cap, c))) << term << " " << name << c;
      }
    }
    del_curterm(cur_term);
  }
}

}  // namespace
}  // namespace tabscope
