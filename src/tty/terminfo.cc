#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "runtime/keys.h"
#include "tty/terminal_keys.h"
#include "tty/terminfo_key_places.h"

namespace tabscope {

namespace {
// Whether the entry has the string: neither absent nor cancelled.
bool present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// An absent or cancelled string leaves `s` empty.
void set(std::string& s, const char* value) {
  if (present(value)) s = value;
}

// Each string of TerminalCaps, for the moves.
constexpr std::string TerminalCaps::*kStrings[] = {
    &TerminalCaps::cup,   &TerminalCaps::home,  &TerminalCaps::cr,    &TerminalCaps::cud1,
    &TerminalCaps::cuu1,  &TerminalCaps::cuf1,  &TerminalCaps::cub1,  &TerminalCaps::cud,
    &TerminalCaps::cuu,   &TerminalCaps::cuf,   &TerminalCaps::cub,   &TerminalCaps::hpa,
    &TerminalCaps::vpa,   &TerminalCaps::clear, &TerminalCaps::el,    &TerminalCaps::ech,
    &TerminalCaps::rep,   &TerminalCaps::sgr0,  &TerminalCaps::bold,  &TerminalCaps::smul,
    &TerminalCaps::rev,   &TerminalCaps::smso,  &TerminalCaps::setaf, &TerminalCaps::setab,
    &TerminalCaps::smacs, &TerminalCaps::rmacs, &TerminalCaps::enacs, &TerminalCaps::acsc,
    &TerminalCaps::smir,  &TerminalCaps::rmir,  &TerminalCaps::ich,   &TerminalCaps::ich1,
    &TerminalCaps::smcup, &TerminalCaps::rmcup, &TerminalCaps::smkx,  &TerminalCaps::rmkx,
    &TerminalCaps::cnorm,
};
static_assert(sizeof(TerminalCaps) ==
                  sizeof kStrings / sizeof kStrings[0] * sizeof(std::string) + sizeof(int) * 2,
              "every string of TerminalCaps is moved");

// The strings of the entry into `caps`, by their places (term.h's names for them), as
// tigetstr would find them by name, without a lookup by name for each.
void read_strings(TerminalCaps& caps) {
  set(caps.cup, cursor_address);
  set(caps.home, cursor_home);
  set(caps.cr, carriage_return);
  set(caps.cud1, cursor_down);
  set(caps.cuu1, cursor_up);
  set(caps.cuf1, cursor_right);
  set(caps.cub1, cursor_left);
  set(caps.cud, parm_down_cursor);
  set(caps.cuu, parm_up_cursor);
  set(caps.cuf, parm_right_cursor);
  set(caps.cub, parm_left_cursor);
  set(caps.hpa, column_address);
  set(caps.vpa, row_address);
  set(caps.clear, clear_screen);
  set(caps.el, clr_eol);
  set(caps.ech, erase_chars);
  set(caps.rep, repeat_char);
  set(caps.sgr0, exit_attribute_mode);
  set(caps.bold, enter_bold_mode);
  set(caps.smul, enter_underline_mode);
  set(caps.rev, enter_reverse_mode);
  set(caps.smso, enter_standout_mode);
  set(caps.setaf, set_a_foreground);
  set(caps.setab, set_a_background);
  set(caps.smacs, enter_alt_charset_mode);
  set(caps.rmacs, exit_alt_charset_mode);
  set(caps.enacs, ena_acs);
  set(caps.acsc, acs_chars);
  set(caps.smir, enter_insert_mode);
  set(caps.rmir, exit_insert_mode);
  set(caps.ich, parm_ich);
  set(caps.ich1, insert_character);
  set(caps.smcup, enter_ca_mode);
  set(caps.rmcup, exit_ca_mode);
  set(caps.smkx, keypad_xmit);
  set(caps.rmkx, keypad_local);
  set(caps.cnorm, cursor_normal);
}

// The capabilities of the entry into `caps`, a new one.
void read_caps(TerminalCaps& caps) {
  read_strings(caps);
  caps.am = auto_right_margin > 0;  // as tigetflag's value: neither absent nor cancelled
  caps.xenl = eat_newline_glitch > 0;
  caps.bce = back_color_erase > 0;
  caps.msgr = move_standout_mode > 0;
  // By its place too: the first lookup by name would build the library's table of names.
  caps.colors = max_colors > 0 ? max_colors : 0;
}

// Each key capability's place with the code the program gives it.
struct KeyCode {
  uint16_t place;
  int16_t code;
};

static_assert(kKeyOther <= INT16_MAX, "every key code is an int16_t");
constexpr auto kKeyCodes = [] {
  std::array<KeyCode, std::size(kKeyPlaces)> codes{};
  for (std::size_t k = 0; k < codes.size(); ++k) {
    codes[k] = {kKeyPlaces[k].place, static_cast<int16_t>(special_key_code(kKeyPlaces[k].name))};
  }
  return codes;
}();
static_assert(std::all_of(kKeyCodes.begin(), kKeyCodes.end(),
                          [](KeyCode k) { return k.place < STRCOUNT; }),
              "every key's place is in the library's table");

// Where a key sequence goes in a table of kSlots places, by its FNV-1a hash.
constexpr std::size_t kSlots = 256;
static_assert(kKeyCodes.size() < kSlots, "the table of sequences never fills");

// The sequence `value` (not empty) and its place in the table of sequences, in one pass.
std::pair<std::string_view, std::size_t> sequence_and_slot(const char* value) {
  uint32_t hash = 2166136261U;
  std::size_t length = 0;
  for (; value[length] != '\0'; ++length) {
    hash = (hash ^ static_cast<unsigned char>(value[length])) * 16777619U;
  }
  return {std::string_view(value, length), hash % kSlots};
}

// The key capabilities of the entry, in the order of their places; a sequence that
// several of them name gives the first code of our own among them. Repeats are found in
// a small open table of the sequences so far: an entry names a hundred keys, some of them
// twice.
std::vector<NamedSequence> keys_of_current() {
  std::vector<NamedSequence> keys;
  keys.reserve(kKeyCodes.size());     // one allocation, whatever the entry names
  std::array<int16_t, kSlots> slots;  // where in keys each sequence is, -1 where none
  slots.fill(-1);
  for (const KeyCode key : kKeyCodes) {
    const char* value = CUR Strings[key.place];
    if (!present(value) || *value == '\0') continue;
    auto [bytes, slot] = sequence_and_slot(value);
    while (slots[slot] >= 0 && keys[slots[slot]].bytes != bytes) slot = (slot + 1) % kSlots;
    if (slots[slot] < 0) {
      slots[slot] = static_cast<int16_t>(keys.size());
      keys.emplace_back(bytes, key.code);
    } else if (keys[slots[slot]].code == kKeyOther) {
      keys[slots[slot]].code = key.code;
    }
  }
  return keys;
}
}  // namespace

TerminalCaps::TerminalCaps(TerminalCaps&& other) noexcept
    : am(other.am), xenl(other.xenl), bce(other.bce), msgr(other.msgr), colors(other.colors) {
  for (const auto s : kStrings) this->*s = std::move(other.*s);
}

TerminalCaps& TerminalCaps::operator=(TerminalCaps&& other) noexcept {
  for (const auto s : kStrings) this->*s = std::move(other.*s);
  am = other.am;
  xenl = other.xenl;
  bce = other.bce;
  msgr = other.msgr;
  colors = other.colors;
  return *this;
}

std::optional<TerminfoEntry> load_terminfo(const char* term) {
  // The size is the terminal's, asked of it when drawing; the entry's lines and columns
  // and LINES and COLUMNS mean nothing here.
  use_env(FALSE);
  use_tioctl(FALSE);
  // Filled where it stays (the one object returned, the caller's): its strings are never
  // moved.
  std::optional<TerminfoEntry> entry;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) return entry;
  read_caps(entry.emplace().caps);
  entry->keys = keys_of_current();
  del_curterm(cur_term);
  return entry;
}

}  // namespace tabscope
