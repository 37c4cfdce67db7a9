/*
 * Loads ten terminal descriptions with load_terminfo and compares each with what the curses
 * library reports for the same terminal. The library's lookups by name read its current terminal,
 * so setupterm has to succeed before any of them, and each round frees that terminal at its end.
 * Capabilities are compared one by one; the key list is rebuilt here from the library's name table
 * and must match in both order and codes.
 */
#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/keys.h"
#include "tty/terminal_keys.h"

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
    const TerminalCaps& c = entry->caps;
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
    // Given a status pointer, the library returns an error instead of printing a message and
    // ending the test process.
    ASSERT_EQ(setupterm(term, STDOUT_FILENO, &status), OK) << term;
    for (const auto& [field, name] : strings)
      EXPECT_EQ(*field, by_name(name)) << term << " " << name;
    const std::pair<bool, const char*> flags[] = {
        {c.am, "am"}, {c.xenl, "xenl"}, {c.bce, "bce"}, {c.msgr, "msgr"}};
    // An absent flag gives 0 and a name that is no flag gives -1, so only a positive answer counts
    // as set.
    for (const auto& [flag, name] : flags)
      EXPECT_EQ(flag, tigetflag(name) > 0) << term << " " << name;
    // An absent number comes back negative and is expected as 0 colours.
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
        // The sequence keeps the place of its first name; a later name only supplies the code
        // while it is still kKeyOther.
        known->code = code;
      }
    }
    // Stops here on a difference in size, since the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(entry->keys.size(), keys.size()) << term;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(entry->keys[k].bytes, keys[k].bytes) << term << " key " << k;
      EXPECT_EQ(entry->keys[k].code, keys[k].code) << term << " key " << k;
    }
    del_curterm(cur_term);
  }
}

}  // namespace
}  // namespace tabscope
