// The command line: tabscope runs with no arguments; --help (-h) and --version (-V)
// print and exit; anything else is a usage error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tabscope {

enum class CliAction { kRun, kHelp, kVersion, kUsageError };

struct CliRequest {
  CliAction action = CliAction::kRun;
  // What to print: the help text, the version line or the usage error, each ending in a
  // newline; empty for kRun.
  std::string message;
  // 0 for help and version, 2 for a usage error, 0 for kRun (unused there).
  int exit_code = 0;
};

// Reads argv[1..argc-1] (argv[0] is not looked at). Every argument must be one of
// --help, -h, --version, -V; help wins over version. The first other argument makes a
// usage error that names it, with control characters shown as '?'.
CliRequest parse_cli(int argc, const char* const* argv);

// The full --help text: what tabscope does, the keys at each screen, the scratch
// file, the options, the environment and the exit status. Lines fit 80 columns.
std::string help_text();
// "tabscope " and the version, with a newline.
std::string version_text();

// For everything but kRun: prints the message (help and version to `out`, the usage
// error to `err`) and returns the exit status to end with. A failed write is reported
// on `err` and gives 1. For kRun returns nothing and prints nothing. The streams are
// not owned.
std::optional<int> answer_cli(const CliRequest& request, std::FILE* out, std::FILE* err);

}  // namespace tabscope
