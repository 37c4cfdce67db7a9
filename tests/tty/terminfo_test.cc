#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/keys.h"
#include "support/dbf_fixture.h"
#include "tty/terminal_keys.h"
#include "tty/terminfo_key_places.h"

namespace tabscope {
namespace {

// The library answers null for an absent string and -1 for a name that is no string capability;
// both become "", the value an absent field must have to match.
std::string by_name(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? "" : value;
}

// The entry is read by the places of its capabilities; each is what the library finds
// by the capability's name, and so are the keys.
TEST(Terminfo, EveryCapabilityIsTheOneOfItsName) {
  const char* terms[] = {"xterm-256color", "xterm",      "screen", "tmux-256color", "linux",
                         "vt100",          "xterm-mono", "vt52",   "rxvt-unicode",  "ansi"};
  for (const char* term : terms) {
    const std::optional<TerminfoEntry> entry = load_terminfo(term);
    ASSERT_TRUE(entry) << term;
    // Copied and moved both ways on the way, which must carry every capability.
    TerminalCaps copy = entry->caps;
    TerminalCaps moved(std::move(copy));
    TerminalCaps c;
    c = std::move(moved);
    const std::pair<const std::string*, const char*> strings[] = {
        {&c.cup, "cup"},     {&c.home, "home"},   {&c.cr, "cr"},       {&c.cud1, "cud1"},
        {&c.cuu1, "cuu1"},   {&c.cuf1, "cuf1"},   {&c.cub1, "cub1"},   {&c.cud, "cud"},
        {&c.cuu, "cuu"},     {&c.cuf, "cuf"},     {&c.cub, "cub"},     {&c.hpa, "hpa"},
        {&c.vpa, "vpa"},     {&c.clear, "clear"}, {&c.el, "el"},       {&c.ech, "ech"},
        {&c.rep, "rep"},     {&c.sgr0, "sgr0"},   {&c.bold, "bold"},   {&c.smul, "smul"},
        {&c.rev, "rev"},     {&c.smso, "smso"},   {&c.setaf, "setaf"}, {&c.setab, "setab"},
        {&c.smacs, "smacs"}, {&c.rmacs, "rmacs"}, {&c.enacs, "enacs"}, {&c.acsc, "acsc"},
        {&c.smir, "smir"},   {&c.rmir, "rmir"},   {&c.ich, "ich"},     {&c.ich1, "ich1"},
        {&c.smcup, "smcup"}, {&c.rmcup, "rmcup"}, {&c.smkx, "smkx"},   {&c.rmkx, "rmkx"},
        {&c.cnorm, "cnorm"},
    };
    int status = 0;
    ASSERT_EQ(setupterm(term, STDOUT_FILENO, &status), OK) << term;
    for (const auto& [field, name] : strings)
      EXPECT_EQ(*field, by_name(name)) << term << " " << name;
    const std::pair<bool, const char*> flags[] = {
        {c.am, "am"}, {c.xenl, "xenl"}, {c.bce, "bce"}, {c.msgr, "msgr"}};
    for (const auto& [flag, name] : flags)
      EXPECT_EQ(flag, tigetflag(name) > 0) << term << " " << name;
    EXPECT_EQ(c.colors, std::clamp(tigetnum("colors"), 0, 32767)) << term;
    // The keys: each sequence once, in the order of the names, with the first code of
    // our own that any of its names has.
    std::vector<NamedSequence> keys;
    for (int i = 0; strnames[i] != nullptr; ++i) {
      const std::string bytes = strnames[i][0] == 'k' ? by_name(strnames[i]) : "";
      if (bytes.empty()) continue;
      const int code = special_key_code(strnames[i]);
      const auto known = std::find_if(keys.begin(), keys.end(),
                                      [&](const NamedSequence& k) { return k.bytes == bytes; });
      if (known == keys.end()) {
        keys.push_back({bytes, code});
      } else if (known->code == kKeyOther) {
        known->code = code;
      }
    }
    ASSERT_EQ(entry->keys.size(), keys.size()) << term;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(entry->keys[k].bytes, keys[k].bytes) << term << " key " << k;
      EXPECT_EQ(entry->keys[k].code, keys[k].code) << term << " key " << k;
    }
    del_curterm(cur_term);
  }
}

// The keys are read by their places: each is the place of its name in the library's
// table, and every key capability the library knows is among them.
TEST(Terminfo, TheKeysPlacesAreTheLibrarysOwn) {
  for (const KeyPlace& key : kKeyPlaces) {
    ASSERT_LT(key.place, STRCOUNT) << key.name;
    EXPECT_EQ(strnames[key.place], key.name) << key.place;
  }
  std::vector<std::string> known;
  for (int i = 0; i < STRCOUNT; ++i) {
    if (strnames[i][0] == 'k') known.push_back(strnames[i]);
  }
  std::vector<std::string> listed;
  for (const KeyPlace& key : kKeyPlaces) listed.emplace_back(key.name);
  EXPECT_EQ(listed, known);
}

// Where several key capabilities name one sequence, it keeps the first code of our own
// among them, whatever comes after.
TEST(Terminfo, ASequenceOfSeveralKeysKeepsTheFirstCodeOfOurOwn) {
  const test::TempDir dir;
  const std::string source = dir.file("shared.ti");
  std::ofstream(source) << "tabscope-shared|keys sharing sequences,\n"
                           "\tcols#80, lines#24, cup=\\E[%i%p1%d;%p2%dH,\n"
                           "\tkcud1=\\EOB, kcuu1=\\EOB, kclr=\\EOM, kent=\\EOM,\n"
                           "\tkf1=\\EOP, kf2=\\EOP, kf0=\\EOQ, kf3=\\EOQ,\n";
  const std::string tic = "tic -o '" + dir.path() + "' '" + source + "' 2>&1";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  setenv("TERMINFO", dir.path().c_str(), 1);
  const std::optional<TerminfoEntry> entry = load_terminfo("tabscope-shared");
  unsetenv("TERMINFO");
  ASSERT_TRUE(entry);
  const std::vector<std::pair<std::string, int>> want = {{"\x1bOB", kKeyDown},
                                                         {"\x1bOM", kKeyEnter},
                                                         {"\x1bOP", kKeyFunction + 1},
                                                         {"\x1bOQ", kKeyFunction + 3}};
  for (const auto& [bytes, code] : want) {
    const auto found = std::find_if(entry->keys.begin(), entry->keys.end(),
                                    [&](const NamedSequence& k) { return k.bytes == bytes; });
    ASSERT_NE(found, entry->keys.end()) << bytes.substr(1);
    EXPECT_EQ(found->code, code) << bytes.substr(1);
    EXPECT_EQ(std::count_if(entry->keys.begin(), entry->keys.end(),
                            [&](const NamedSequence& k) { return k.bytes == bytes; }),
              1)
        << bytes.substr(1);
  }
}

}  // namespace
}  // namespace tabscope
