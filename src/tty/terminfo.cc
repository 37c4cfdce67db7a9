#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// An absent or cancelled string is empty.
std::string text(const char* value) {
  return present(value) ? std::string(value) : std::string();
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

// Where a key sequence goes in a table of kSlots places: by its length and its last four
// bytes, where the sequences of one entry differ (ESC [ 1 5 ; 2 ~, ESC [ 1 7 ; 2 ~).
constexpr std::size_t kSlots = 256;
static_assert(kKeyCodes.size() < kSlots, "the table of sequences never fills");

std::size_t slot_of(std::string_view bytes) {
  uint32_t tail = 0;
  if (bytes.size() >= sizeof tail) {
    std::memcpy(&tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail);
  } else {
    for (const char c : bytes) tail = tail << 8 | static_cast<unsigned char>(c);
  }
  const uint32_t key = tail + static_cast<uint32_t>(bytes.size());
  return (key * 2654435761U) >> 24;  // the top byte of a golden ratio product
}

// The key capabilities of the entry, in the order of their places; a sequence that
// several of them name gives the first code of our own among them. Repeats are found in
// a small open table of the sequences so far: an entry names a hundred keys, some of them
// twice.
std::vector<NamedSequence> keys_of_current() {
  std::vector<NamedSequence> keys;
  keys.reserve(kKeyCodes.size());       // one allocation, whatever the entry names
  std::array<uint8_t, kSlots> slots{};  // one past where in keys each sequence is, 0 where none
  const char* const* const strings = CUR Strings;
  for (const KeyCode key : kKeyCodes) {
    const char* value = strings[key.place];
    if (!present(value) || *value == '\0') continue;
    const std::string_view bytes = value;
    std::size_t slot = slot_of(bytes);
    while (slots[slot] != 0 && keys[slots[slot] - 1].bytes != bytes) slot = (slot + 1) % kSlots;
    if (slots[slot] == 0) {
      keys.emplace_back(bytes, key.code);
      slots[slot] = static_cast<uint8_t>(keys.size());
    } else if (keys[slots[slot] - 1].code == kKeyOther) {
      keys[slots[slot] - 1].code = key.code;
    }
  }
  return keys;
}
}  // namespace

// By the entry's own places (term.h's names for them), as tigetstr would find them by
// name, without a lookup by name for each.
TerminalCaps::TerminalCaps(OfLibraryEntry)
    : cup(text(cursor_address)),
      home(text(cursor_home)),
      cr(text(carriage_return)),
      cud1(text(cursor_down)),
      cuu1(text(cursor_up)),
      cuf1(text(cursor_right)),
      cub1(text(cursor_left)),
      cud(text(parm_down_cursor)),
      cuu(text(parm_up_cursor)),
      cuf(text(parm_right_cursor)),
      cub(text(parm_left_cursor)),
      hpa(text(column_address)),
      vpa(text(row_address)),
      clear(text(clear_screen)),
      el(text(clr_eol)),
      ech(text(erase_chars)),
      rep(text(repeat_char)),
      sgr0(text(exit_attribute_mode)),
      bold(text(enter_bold_mode)),
      smul(text(enter_underline_mode)),
      rev(text(enter_reverse_mode)),
      smso(text(enter_standout_mode)),
      setaf(text(set_a_foreground)),
      setab(text(set_a_background)),
      smacs(text(enter_alt_charset_mode)),
      rmacs(text(exit_alt_charset_mode)),
      enacs(text(ena_acs)),
      acsc(text(acs_chars)),
      smir(text(enter_insert_mode)),
      rmir(text(exit_insert_mode)),
      ich(text(parm_ich)),
      ich1(text(insert_character)),
      smcup(text(enter_ca_mode)),
      rmcup(text(exit_ca_mode)),
      smkx(text(keypad_xmit)),
      rmkx(text(keypad_local)),
      cnorm(text(cursor_normal)),
      am(auto_right_margin > 0),  // as tigetflag's value: neither absent nor cancelled
      xenl(eat_newline_glitch > 0),
      bce(back_color_erase > 0),
      msgr(move_standout_mode > 0),
      // By its place too: the first lookup by name would build the library's table of
      // names.
      colors(max_colors > 0 ? max_colors : 0) {}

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
  entry.emplace(TerminalCaps::OfLibraryEntry{}, keys_of_current());
  del_curterm(cur_term);
  return entry;
}

}  // namespace tabscope
