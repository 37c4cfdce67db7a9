// A whole session for tests of the procedures: a headless screen, scripted keys, the
// colour scheme of the display, and a temporary directory that is the working directory
// for as long as the fixture lives.
#pragma once

#include "program/session.h"
#include "program/tabscope.h"
#include "screen/screen.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace tabscope::test {

struct SessionFixture {
  explicit SessionFixture(bool color_display = true) : screen(color_display) {
    session.scheme = color_scheme(color_display);
  }

  TempDir dir;
  ScopedChdir cd{dir.path()};
  Screen screen;
  ScriptedConsole console;
  Session session{screen, console};
};

}  // namespace tabscope::test
