// What the program's procedures run on in tests: a headless screen, scripted keys, and a
// temporary directory that is the working directory for as long as the fixture lives.
#pragma once

#include "screen/screen.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace tabscope::test {

struct ProgramFixture {
  explicit ProgramFixture(bool color_display = true) : screen(color_display) {}

  TempDir dir;
  ScopedChdir cd{dir.path()};
  Screen screen;
  ScriptedConsole console;
};

}  // namespace tabscope::test
