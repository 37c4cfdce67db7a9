// The program-wide variables and the services they are used with, in one object that
// every procedure takes by reference.
#pragma once

#include <cstdint>
#include <string>

#include "dbf/tables.h"
#include "picker/dir_search.h"
#include "runtime/console.h"
#include "runtime/input_field.h"
#include "runtime/keyboard.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

struct Session {
  // Neither the screen nor the console is owned; both outlive the session.
  Session(Screen& screen_model, Console& console)
      : screen(screen_model), keyboard(console, screen_model) {}

  Screen& screen;
  Keyboard keyboard;
  InputFields gets;
  Tables tables;
  DirSearch search;

  std::string fname;
  std::string reply;
  int64_t trec = 0;
  int64_t tfields = 0;
  int64_t total = 0;
  int64_t mtotal = 0;

  // Work variables of the structure listing.
  int line = 0;
  std::string line1, line2, line3;
  std::string fld_col1, fld_col2, fld_col3;
  int i = 0;

  // The colour scheme, chosen at start-up.
  ColorScheme scheme;

  // CLEAR: blanks the screen in the standard colour, cursor to (0, 0), drops the fields.
  void clear() {
    screen.clear();
    gets.clear();
  }
};

}  // namespace tabscope
