#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

namespace tabscope {

const char* terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void send_terminfo_string(const char* sequence) {
  tputs(sequence, 1, [](int c) { return std::putchar(c); });
  std::fflush(stdout);
}

}  // namespace tabscope
