#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "runtime/keys.h"
#include "tty/terminal_keys.h"

namespace tabscope {

namespace {
// An absent or cancelled string is empty.
std::string string_value(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

std::string string_cap(const char* name) {
  return string_value(tigetstr(name));
}

bool flag_cap(const char* name) {
  return tigetflag(name) > 0;
}

TerminalCaps caps_of_current() {
  TerminalCaps c;
  const std::pair<std::string*, const char*> strings[] = {
      {&c.cup, "cup"},   {&c.home, "home"},   {&c.cr, "cr"},       {&c.cud1, "cud1"},
      {&c.cuu1, "cuu1"}, {&c.cuf1, "cuf1"},   {&c.cub1, "cub1"},   {&c.cud, "cud"},
      {&c.cuu, "cuu"},   {&c.cuf, "cuf"},     {&c.cub, "cub"},     {&c.hpa, "hpa"},
      {&c.vpa, "vpa"},   {&c.clear, "clear"}, {&c.el, "el"},       {&c.ech, "ech"},
      {&c.rep, "rep"},   {&c.sgr0, "sgr0"},   {&c.bold, "bold"},   {&c.smul, "smul"},
      {&c.rev, "rev"},   {&c.smso, "smso"},   {&c.setaf, "setaf"}, {&c.setab, "setab"},
      {&c.op, "op"},     {&c.smacs, "smacs"}, {&c.rmacs, "rmacs"}, {&c.enacs, "enacs"},
      {&c.acsc, "acsc"}, {&c.smir, "smir"},   {&c.rmir, "rmir"},   {&c.ich, "ich"},
      {&c.ich1, "ich1"}, {&c.smcup, "smcup"}, {&c.rmcup, "rmcup"}, {&c.smkx, "smkx"},
      {&c.rmkx, "rmkx"}, {&c.civis, "civis"}, {&c.cnorm, "cnorm"},
  };
  for (const auto& [field, name] : strings) *field = string_cap(name);
  c.am = flag_cap("am");
  c.xenl = flag_cap("xenl");
  c.bce = flag_cap("bce");
  c.msgr = flag_cap("msgr");
  const int colors = tigetnum("colors");
  c.colors = colors > 0 ? colors : 0;
  return c;
}

// The key capabilities of the entry; a sequence that several of them name gives the
// first code of our own among them.
std::vector<NamedSequence> keys_of_current() {
  std::vector<NamedSequence> keys;
  for (int i = 0; i < STRCOUNT; ++i) {
    const char* name = strnames[i];
    if (name == nullptr || name[0] != 'k') continue;
    // By its number, as tigetstr would find it by name: a hundred name lookups saved.
    std::string value = string_value(CUR Strings[i]);
    if (value.empty()) continue;
    const int code = special_key_code(name);
    bool seen = false;
    for (NamedSequence& known : keys) {
      if (known.bytes != value) continue;
      seen = true;
      if (known.code == kKeyOther) known.code = code;
    }
    if (!seen) keys.push_back({std::move(value), code});
  }
  return keys;
}
}  // namespace

std::optional<TerminfoEntry> load_terminfo(const char* term) {
  // The size is the terminal's, asked of it when drawing; the entry's lines and columns
  // and LINES and COLUMNS mean nothing here.
  use_env(FALSE);
  use_tioctl(FALSE);
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) return std::nullopt;
  TerminfoEntry entry{caps_of_current(), keys_of_current()};
  del_curterm(cur_term);
  return entry;
}

}  // namespace tabscope
