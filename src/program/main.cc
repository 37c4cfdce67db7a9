// tabscope: the entry point. Reads the command line, takes over the terminal and runs the
// main procedure until it ends; every way out unwinds here, so the main procedure's tables
// and scratch table and then the terminal are put right before the process exits.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/printable.h"
#include "program/cli.h"
#include "program/start_place.h"
#include "program/tabscope.h"
#include "program/terminate_report.h"
#include "runtime/program_exit.h"
#include "screen/screen.h"
#include "tty/terminal.h"
#include "tty/terminal_signals.h"

// The C++ runtime's handler for std::terminate, which it declares and sets itself unless
// the program gives it a value of its own (the runtime's part that does is then left out
// of the link). Its own verbose handler would bring the runtime's demangler, with three
// more C library functions to bind and two hundred relocations at every start; this one
// says the same but the type's name. Writable, as std::set_terminate would change it.
namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = tabscope::report_terminate;
}  // namespace __cxxabiv1

namespace {

tabscope::ProgramExit run_program(const std::optional<std::string>& first_table) {
  std::unique_ptr<tabscope::Terminal> terminal;
  try {
    terminal = tabscope::Terminal::start();
  } catch (const tabscope::TerminalError& e) {
    std::fprintf(stderr, "tabscope: %s\n", e.what());
    return {1};
  }
  tabscope::Screen screen(terminal->iscolor());
  try {
    tabscope::tabscope(screen, *terminal, first_table);
  } catch (const tabscope::ProgramExit& e) {
    return e;
  }
  return {0};
}

// Moves into the folder the path names (the folder itself, or a table's), before the
// terminal is touched. Returns false after reporting a path that is no place to start.
// Kept out of main, which every start runs, as a start without a path never comes here.
[[gnu::noinline]] bool enter_named_place(const std::string& path,
                                         std::optional<std::string>& first_table) {
  const tabscope::Result<tabscope::StartPlace> found = tabscope::find_start_place(path);
  const tabscope::Status entered =
      found.is_ok() ? tabscope::enter_start_place(*found) : found.status();
  if (!entered.is_ok()) {
    std::fprintf(stderr, "tabscope: %s: %s\n", tabscope::printable(path).c_str(),
                 tabscope::printable(entered.reason()).c_str());
    return false;
  }
  if (!found->table.empty()) first_table = found->table;
  return true;
}

int run(int argc, char** argv) {
  const tabscope::CliRequest request = tabscope::parse_cli(argc, argv);
  if (const auto code = tabscope::answer_cli(request, stdout, stderr)) return *code;
  std::optional<std::string> first_table;
  if (!request.paths.empty() && !enter_named_place(request.paths.front(), first_table)) return 1;
  // A write past the file size limit must fail with EFBIG and be reported, not kill us.
  tabscope::ignore_signal(SIGXFSZ);
  const tabscope::ProgramExit end = run_program(first_table);
  // Ended by a signal: now that the tables and the terminal are put right, end by that
  // signal, so that the caller (a shell, a script) sees it.
  if (end.signal != 0) tabscope::die_by_signal(end.signal);
  return end.code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // The terminal is already restored here: its owner has gone out of scope. So is
    // a listing's output: what it wrote stands, and the failure is said last.
    std::fprintf(stderr, "tabscope: %s\n", e.what());
    return 1;
  }
}
