// What a terminal's terminfo entry says, read once with the terminal library (libtinfo)
// and copied out: the strings and flags the output engine draws with, and the key
// sequences the entry names. The only code that includes term.h (whose capability macros
// would clash with ordinary names elsewhere); nothing of the library is kept afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tty/key_sequences.h"

namespace tabscope {

// The capabilities the engine uses, as the entry has them, padding left in; an empty
// string where the entry has none.
struct TerminalCaps {
  TerminalCaps() = default;
  TerminalCaps(const TerminalCaps&) = default;
  TerminalCaps& operator=(const TerminalCaps&) = default;
  // A move goes through the strings in a loop: the member-wise one the compiler writes
  // is some 5 kB of code on the start's path.
  TerminalCaps(TerminalCaps&& other) noexcept;
  TerminalCaps& operator=(TerminalCaps&& other) noexcept;
  ~TerminalCaps() = default;
  // The capabilities of the entry the terminal library has just read, each string made
  // where it stays: load_terminfo's own.
  struct OfLibraryEntry {};
  TerminalCaps(OfLibraryEntry);  // implicit: an entry's caps are made in place from it

  // Cursor movement.
  std::string cup, home, cr, cud1, cuu1, cuf1, cub1, cud, cuu, cuf, cub, hpa, vpa;
  // Clearing and repeating.
  std::string clear, el, ech, rep;
  // Attributes and colours.
  std::string sgr0, bold, smul, rev, smso, setaf, setab;
  // The line-drawing set: switching in and out, enabling, and the letters it has.
  std::string smacs, rmacs, enacs, acsc;
  // Insert mode and inserting blanks, for the last cell of the screen.
  std::string smir, rmir, ich, ich1;
  // Start and end: the alternate screen, the keypad's mode, the cursor shown.
  std::string smcup, rmcup, smkx, rmkx, cnorm;
  bool am = false;    // writing the last column wraps to the next line
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // clearing uses the current background colour
  bool msgr = false;  // moving in an attribute mode is safe
  int colors = 0;     // 0 without colours; more than 32767 count as 32767
};

struct TerminfoEntry {
  TerminalCaps caps;
  // Every key sequence the entry names (its key capabilities: kcuu1, kf1, kbs ...) with
  // the key code the program gives it; keys without a code of their own give kKeyOther.
  std::vector<NamedSequence> keys;
};

// The entry of terminal type `term` from the terminfo database, or nullopt when there is
// none. Neither LINES and COLUMNS nor the window's size play any part in it.
std::optional<TerminfoEntry> load_terminfo(const char* term);

}  // namespace tabscope
