// What the terminal's terminfo entry says, once the terminal library has loaded it: its
// strings, and the key sequences it names. The only code that includes term.h (whose
// capability macros would clash with ordinary names elsewhere).
#pragma once

#include <vector>

#include "tty/key_sequences.h"

namespace tabscope {

// The entry's string `name` ("cup", "smcup"), or null when the terminal has none. The
// string belongs to the library and lives as long as the terminal is started.
const char* terminfo_string(const char* name);

// Writes `sequence` (a string of the entry, with its padding) to standard output at
// once, outside the library's own drawing (after endwin()).
void send_terminfo_string(const char* sequence);

// Every key sequence the entry names (its key capabilities: kcuu1, kf1, kbs ...) with
// the key code the program gives it; keys without a code of their own give kKeyOther.
// Needs the library started with the keypad on.
std::vector<NamedSequence> terminfo_keys();

}  // namespace tabscope
