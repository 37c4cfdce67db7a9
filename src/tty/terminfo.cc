#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/keys.h"
#include "tty/terminal_keys.h"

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

TerminalCaps caps_of_current() {
  // By the entry's own places (term.h's names for them), as tigetstr would find them by
  // name, without a lookup by name for each; each string is made where it stays.
  return {
      .cup = text(cursor_address),
      .home = text(cursor_home),
      .cr = text(carriage_return),
      .cud1 = text(cursor_down),
      .cuu1 = text(cursor_up),
      .cuf1 = text(cursor_right),
      .cub1 = text(cursor_left),
      .cud = text(parm_down_cursor),
      .cuu = text(parm_up_cursor),
      .cuf = text(parm_right_cursor),
      .cub = text(parm_left_cursor),
      .hpa = text(column_address),
      .vpa = text(row_address),
      .clear = text(clear_screen),
      .el = text(clr_eol),
      .ech = text(erase_chars),
      .rep = text(repeat_char),
      .sgr0 = text(exit_attribute_mode),
      .bold = text(enter_bold_mode),
      .smul = text(enter_underline_mode),
      .rev = text(enter_reverse_mode),
      .smso = text(enter_standout_mode),
      .setaf = text(set_a_foreground),
      .setab = text(set_a_background),
      .smacs = text(enter_alt_charset_mode),
      .rmacs = text(exit_alt_charset_mode),
      .enacs = text(ena_acs),
      .acsc = text(acs_chars),
      .smir = text(enter_insert_mode),
      .rmir = text(exit_insert_mode),
      .ich = text(parm_ich),
      .ich1 = text(insert_character),
      .smcup = text(enter_ca_mode),
      .rmcup = text(exit_ca_mode),
      .smkx = text(keypad_xmit),
      .rmkx = text(keypad_local),
      .cnorm = text(cursor_normal),
      .am = auto_right_margin > 0,  // as tigetflag's value: neither absent nor cancelled
      .xenl = eat_newline_glitch > 0,
      .bce = back_color_erase > 0,
      .msgr = move_standout_mode > 0,
      // By its place too: the first lookup by name would build the library's table of
      // names.
      .colors = max_colors > 0 ? max_colors : 0,
  };
}

// Where a key sequence goes in a table of kSlots places, by its FNV-1a hash.
constexpr std::size_t kSlots = 512;
static_assert(STRCOUNT < kSlots, "the table of sequences never fills");

std::size_t slot_of(std::string_view bytes) {
  uint32_t hash = 2166136261U;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  return hash % kSlots;
}

// The key capabilities of the entry; a sequence that several of them name gives the
// first code of our own among them. Repeats are found in a small open table of the
// sequences so far: an entry names a hundred keys, some of them twice.
std::vector<NamedSequence> keys_of_current() {
  std::vector<NamedSequence> keys;
  keys.reserve(128);                  // more than most entries name: one allocation
  std::array<int16_t, kSlots> slots;  // where in keys each sequence is, -1 where none
  slots.fill(-1);
  for (int i = 0; i < STRCOUNT; ++i) {
    const char* name = strnames[i];
    if (name == nullptr || name[0] != 'k') continue;
    // By its number, as tigetstr would find it by name, without a lookup by name.
    const char* value = CUR Strings[i];
    if (!present(value) || *value == '\0') continue;
    const std::string_view bytes = value;
    const int code = special_key_code(name);
    std::size_t slot = slot_of(bytes);
    while (slots[slot] >= 0 && keys[slots[slot]].bytes != bytes) slot = (slot + 1) % kSlots;
    if (slots[slot] < 0) {
      slots[slot] = static_cast<int16_t>(keys.size());
      keys.push_back({std::string(bytes), code});
    } else if (keys[slots[slot]].code == kKeyOther) {
      keys[slots[slot]].code = code;
    }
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
