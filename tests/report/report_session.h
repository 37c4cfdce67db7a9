// A session for the report's tests: a headless colour screen, scripted keys, and the
// colour scheme of a colour display.
#pragma once

#include <string>

#include "program/session.h"
#include "program/tabscope.h"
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

struct ReportSession {
  Screen screen{true};
  ScriptedConsole console;
  Session session{screen, console};

  ReportSession() {
    session.scheme = color_scheme(true);
    for (int row = 0; row < kRows; ++row) {
      screen.put_text(row, 0, std::string(kCols, kMarkerChar), kMarkerAttr);
    }
  }

  // The colour settings as they stand after `color` is made current on a fresh screen.
  static ColorSettings settings_after(const std::string& color) {
    Screen reference;
    reference.set_color(color);
    return reference.colors();
  }
};

}  // namespace tabscope::test
