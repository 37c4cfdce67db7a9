// A small program for the terminal tests: shows every byte and a page of attributes in
// known places, then reads keys and shows their codes, so that a test driving it in a
// pty can check the rendering and the key decoding cell by cell.
//
// Usage: term_probe [first-attribute [attribute-count]]
// Screen: rows 0-7, columns 0-31: bytes 00h-FFh in attribute 07h. Rows 8-15, columns
// 0-31: 'X' in attributes first, first+1, ... Row 17 "timed: <code>" after a timed read,
// row 18 "color" or "mono", row 19 "count: <keys read>", row 20 "keys:" and the codes,
// row 24 "ready" and a '#' in 1Fh in the last cell. The cursor stands at row 22, column <keys read>
// mod 80. Keys: Q ends (exit 0); X throws an error (exit 3); T makes the next read wait at most 200
// ms; N shows the next page of attributes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/program_exit.h"
#include "screen/screen.h"
#include "tty/terminal.h"
#include "tty/terminal_signals.h"

namespace {

using tabscope::Screen;

constexpr int kBytesRow = 0;
constexpr int kAttrsRow = 8;
constexpr int kPerRow = 32;
constexpr int kTimedMs = 200;

struct Probe {
  int first_attr = 0;
  int attr_count = 256;
  int keys_read = 0;
  std::string keys;
};

void draw_bytes(Screen& screen) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    screen.put_text(kBytesRow + b / kPerRow, b % kPerRow, std::string_view(&c, 1), 0x07);
  }
}

void draw_attrs(Screen& screen, const Probe& probe) {
  for (int k = 0; k < 256; ++k) {
    const bool shown = k < probe.attr_count;
    const auto attr = static_cast<uint8_t>(shown ? (probe.first_attr + k) % 256 : 0x07);
    screen.put_text(kAttrsRow + k / kPerRow, k % kPerRow, shown ? "X" : " ", attr);
  }
}

void draw_keys(Screen& screen, const Probe& probe) {
  screen.put_text(19, 0, "count: " + std::to_string(probe.keys_read) + "     ", 0x07);
  std::string line = "keys:" + probe.keys;
  if (line.size() > 80) line = "keys:" + line.substr(line.size() - 75);
  line.resize(80, ' ');
  screen.put_text(20, 0, line, 0x07);
  screen.set_cursor({22, probe.keys_read % 80});
}

int run(int argc, char** argv) {
  Probe probe;
  if (argc > 1) probe.first_attr = std::atoi(argv[1]);
  if (argc > 2) probe.attr_count = std::atoi(argv[2]);

  auto terminal = tabscope::Terminal::start();
  Screen screen(terminal->iscolor());
  draw_bytes(screen);
  draw_attrs(screen, probe);
  screen.put_text(18, 0, terminal->iscolor() ? "color" : "mono", 0x07);
  screen.put_text(24, 0, "ready", 0x07);
  screen.put_text(24, 79, "#", 0x1F);
  draw_keys(screen, probe);

  bool timed = false;
  for (;;) {
    terminal->present(screen);
    std::optional<std::chrono::milliseconds> limit;
    if (timed) limit = std::chrono::milliseconds(kTimedMs);
    const int key = terminal->read_key(limit);
    if (timed) {
      screen.put_text(17, 0, "timed: " + std::to_string(key) + "     ", 0x07);
      timed = false;
      if (key == 0) continue;
    }
    ++probe.keys_read;
    probe.keys += " " + std::to_string(key);
    draw_keys(screen, probe);
    if (key == 'Q') return 0;
    if (key == 'X') throw std::runtime_error("asked to fail");
    if (key == 'T') timed = true;
    if (key == 'N') {
      probe.first_attr = (probe.first_attr + probe.attr_count) % 256;
      draw_attrs(screen, probe);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const tabscope::ProgramExit& exit) {
    if (exit.signal != 0) tabscope::die_by_signal(exit.signal);
    return exit.code;
  } catch (const tabscope::TerminalError& error) {
    std::fprintf(stderr, "tabscope: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "term_probe: %s\n", error.what());
    return 3;
  }
}
