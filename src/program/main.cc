// tabscope: the entry point. Reads the command line, takes over the terminal and runs the
// main procedure until it ends; every way out unwinds here, so the main procedure's tables
// and scratch table and then the terminal are put right before the process exits.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "program/cli.h"
#include "program/tabscope.h"
#include "runtime/program_exit.h"
#include "screen/screen.h"
#include "tty/terminal.h"
#include "tty/terminal_signals.h"

namespace {

tabscope::ProgramExit run_program() {
  std::unique_ptr<tabscope::Terminal> terminal;
  try {
    terminal = tabscope::Terminal::start();
  } catch (const tabscope::TerminalError& e) {
    std::fprintf(stderr, "tabscope: %s\n", e.what());
    return {1};
  }
  tabscope::Screen screen(terminal->iscolor());
  try {
    tabscope::tabscope(screen, *terminal);
  } catch (const tabscope::ProgramExit& e) {
    return e;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = tabscope::answer_cli(tabscope::parse_cli(argc, argv), stdout, stderr)) {
    return *code;
  }
  // A write past the file size limit must fail with EFBIG and be reported, not kill us.
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
    std::perror("tabscope: signal");
    return 1;
  }
  try {
    const tabscope::ProgramExit end = run_program();
    // Ended by a signal: now that the tables and the terminal are put right, end by that
    // signal, so that the caller (a shell, a script) sees it.
    if (end.signal != 0) tabscope::die_by_signal(end.signal);
    return end.code;
  } catch (const std::exception& e) {
    // The terminal is already restored here: its owner has gone out of scope.
    std::fprintf(stderr, "tabscope: %s\n", e.what());
    return 1;
  }
}
