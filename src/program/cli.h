// The command line: tabscope runs the screens, in the current folder or in the one
// folder or table named; --help (-h) and --version (-V) print and exit; --list and
// --json [FOLDER | TABLE]... print the structure of tables for scripts, --check
// [FOLDER | TABLE]... their problems, each with --deep their records' too; --csv and
// --records TABLE its records (with --deleted, the deleted ones too); --encoding NAME
// sets the code page of the listings and the records; anything else is a usage error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tabscope {

enum class CliAction { kRun, kHelp, kVersion, kList, kJson, kCheck, kCsv, kRecords, kUsageError };

struct CliRequest {
  CliAction action = CliAction::kRun;
  // What to print: the help text, the version line or the usage error, each ending in a
  // newline; empty for kRun, the listings (kList, kJson, kCheck) and the records.
  std::string message;
  // 0 for help and version, 2 for a usage error, 0 otherwise (unused there).
  int exit_code = 0;
  // The paths named, in order: the tables of a listing; for kRun none or the one folder
  // or table to start in; empty for every other action.
  std::vector<std::string> paths = {};
  // For the listings: whether every record is read too (--deep).
  bool deep = false;
  // kCsv, kRecords: the deleted records too (--deleted).
  bool deleted = false;
  // The listings and the records: the code page every table is read in (--encoding),
  // in lower case.
  std::optional<std::string> encoding = std::nullopt;
};

// Reads argv[1..argc-1] (argv[0] is not looked at). The options are --help, -h,
// --version, -V, --list, --json, --check, --deep, --csv, --records, --deleted and
// --encoding NAME (or --encoding=NAME), in any order; help wins over version, and both
// over the rest. Any other argument is a path; after "--" every argument is one. The
// screens take at most one path, a listing any number, the records exactly one. A usage
// error names the argument at fault (an unknown option, two actions, an encoding iconv
// does not know) or says what is allowed (a second path for the screens, --deep
// without a listing, --deleted without --csv or --records), with control characters
// shown as '?'.
CliRequest parse_cli(int argc, const char* const* argv);

// The full --help text: what tabscope does, the keys at each screen, the scratch
// file, the options, the environment and the exit status. Lines fit 80 columns.
std::string help_text();
// "tabscope " and the version, with a newline.
std::string version_text();

// For everything but kRun: prints the message (help and version to `out`, the usage
// error to `err`), or runs the listing (see run_listing), and returns the exit status
// to end with. A failed write is reported on `err` and gives 1. For kRun returns
// nothing and prints nothing. The streams are not owned.
std::optional<int> answer_cli(const CliRequest& request, std::FILE* out, std::FILE* err);

}  // namespace tabscope
