#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

#include "tty/terminal_keys.h"

namespace tabscope {

const char* terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void send_terminfo_string(const char* sequence) {
  tputs(sequence, 1, [](int c) { return std::putchar(c); });
  std::fflush(stdout);
}

std::vector<NamedSequence> terminfo_keys() {
  std::vector<NamedSequence> keys;
  for (int i = 0; i < STRCOUNT; ++i) {
    const char* name = strnames[i];
    if (name == nullptr || name[0] != 'k') continue;  // the key capabilities
    const char* value = terminfo_string(name);
    if (value == nullptr || *value == '\0') continue;
    // The library's own binding of the string to its KEY_ constant (0 for none, -1
    // where it is bound to several): each without a code of ours gives kKeyOther.
    keys.push_back({value, special_key_code(key_defined(value))});
  }
  return keys;
}

}  // namespace tabscope
