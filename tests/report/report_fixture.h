// What the report's procedures draw with in tests: a headless colour screen over marker
// cells, scripted keys, the table services, and the colour scheme of a colour display.
#pragma once

#include <string>

#include "dbf/tables.h"
#include "program/tabscope.h"
#include "runtime/keyboard.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"
#include "support/scripted_console.h"

namespace tabscope::test {

// Attributes of the colour scheme's strings, as the report's tests expect them.
inline constexpr uint8_t kCyan = 0x0B;     // BG+/N
inline constexpr uint8_t kYellow = 0x0E;   // GR+/N
inline constexpr uint8_t kMagenta = 0x0D;  // RB+/N
inline constexpr uint8_t kGreen = 0x0A;    // G+/N
inline constexpr uint8_t kRed = 0x0C;      // R+/N
inline constexpr uint8_t kStart = 0x07;    // W/N, the start colours
// What cells hold before the report draws, so that cells it must not write stand out.
inline constexpr uint8_t kMarkerChar = '.';
inline constexpr uint8_t kMarkerAttr = 0x1F;

struct ReportFixture {
  Screen screen{true};
  ScriptedConsole console;
  Keyboard keyboard{console, screen};
  Tables tables;
  const ColorScheme scheme = color_scheme(true);

  ReportFixture() {
    for (int row = 0; row < kRows; ++row) {
      screen.put_text(row, 0, std::string(kCols, kMarkerChar), kMarkerAttr);
    }
  }

  // The colour settings as they stand after `color` is made current on a fresh screen.
  static ColorSettings settings_after(const ColorString& color) {
    Screen reference;
    reference.set_color(color);
    return reference.colors();
  }
};

}  // namespace tabscope::test
