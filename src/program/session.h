// The program-wide variables and the services they are used with, in one object that
// every procedure takes by reference.
#pragma once

#include <cstdint>
#include <string>

#include "picker/dir_search.h"
#include "runtime/console.h"
#include "runtime/input_field.h"
#include "runtime/keyboard.h"
#include "screen/screen.h"
#include "dbf/tables.h"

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

  // The name of the procedure that is running, for the error report.
  std::string proc = "TABSCOPE";

  std::string fname;
  std::string reply;
  int bot = 0;
  std::string mask;
  int64_t trec = 0;
  int64_t tfields = 0;
  int64_t total = 0;
  int64_t mtotal = 0;

  // Work variables of the structure listing.
  int line = 0;
  std::string line1, line2, line3;
  std::string fld_col1, fld_col2, fld_col3;
  int i = 0;

  // The colour scheme, set at start-up.
  std::string c_green, c_cyan, r_cyan, c_red, c_magenta, c_yellow, c_white;

  // CLEAR: blanks the screen in the standard colour, cursor to (0, 0), drops the fields.
  void clear() {
    screen.clear();
    gets.clear();
  }
};

}  // namespace tabscope
