/*
 * Argument lists go through the local parse helper into parse_cli, and the request that comes back
 * is checked for its action, exit code, paths, deep flag and message. Further tests hand such
 * requests to answer_cli with temporary files in place of the standard streams, to see which text
 * lands on which stream and which exit code results. The usage, version and help texts are
 * compared with what version_text and help_text return or with literals, so a change of wording in
 * the program has to be repeated here.
 */
#include "program/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "listing/stream_text.h"
#include "version.h"

namespace tabscope {
namespace {

// The vector is taken by value, so putting the program name in front changes only this copy and
// the caller's list holds just the user's arguments. Unlike main's argv, the array has no null
// pointer after its last element, so parse_cli has to stop by the count.
CliRequest parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tabscope");
  return parse_cli(static_cast<int>(args.size()), args.data());
}

// Walks one table of argument lists and checks the whole request for each. Failures do not stop
// the loop, so one run shows every case that broke.
TEST(Cli, ArgumentsChooseTheAction) {
  using Tables = std::vector<std::string>;
  struct Case {
    std::vector<const char*> args;
    CliAction action;
    int exit_code;
    // Left out in a case, this expects a request without paths.
    Tables paths = {};
  };
  // The cases fix an order of precedence: help wins over version, over a chosen mode and even over
  // a surplus path. Repeating the same mode is accepted, while two different modes are an error.
  // After "--" everything is a path, so "-x.dbf" and "--json" become names there, and a lone "-"
  // is a path anywhere. Without a mode at most one path is allowed, and "--deep" alone does not
  // count as a mode.
  const Case cases[] = {
      {{}, CliAction::kRun, 0},
      {{"--help"}, CliAction::kHelp, 0},
      {{"-h"}, CliAction::kHelp, 0},
      {{"--version"}, CliAction::kVersion, 0},
      {{"-V"}, CliAction::kVersion, 0},
      {{"--version", "--help"}, CliAction::kHelp, 0},
      {{"-V", "-V"}, CliAction::kVersion, 0},
      {{"--list"}, CliAction::kList, 0},
      {{"--json"}, CliAction::kJson, 0},
      {{"--list", "A.DBF", "b"}, CliAction::kList, 0, {"A.DBF", "b"}},
      {{"A.DBF", "--json", "B.DBF"}, CliAction::kJson, 0, {"A.DBF", "B.DBF"}},
      {{"--list", "--list", "A.DBF"}, CliAction::kList, 0, {"A.DBF"}},
      {{"--list", "-"}, CliAction::kList, 0, {"-"}},
      {{"--list", "--", "-x.dbf", "--json"}, CliAction::kList, 0, {"-x.dbf", "--json"}},
      {{"--json", "--"}, CliAction::kJson, 0},
      {{"--check", "A.DBF"}, CliAction::kCheck, 0, {"A.DBF"}},
      {{"--deep", "--check", "A.DBF"}, CliAction::kCheck, 0, {"A.DBF"}},
      {{"--json", "--deep"}, CliAction::kJson, 0},
      {{"--list", "--deep", "--deep"}, CliAction::kList, 0},
      {{"--deep"}, CliAction::kUsageError, 2},
      {{"--deep", "A.DBF"}, CliAction::kUsageError, 2},
      {{"--deep", "--help"}, CliAction::kHelp, 0},
      {{"--check", "--", "--deep"}, CliAction::kCheck, 0, {"--deep"}},
      {{"--list", "--help"}, CliAction::kHelp, 0},
      {{"--json", "-V"}, CliAction::kVersion, 0},
      {{"--list", "--json"}, CliAction::kUsageError, 2},
      {{"--list", "-x.dbf"}, CliAction::kUsageError, 2},
      {{"--list", "--jso"}, CliAction::kUsageError, 2},
      {{"--list=A.DBF"}, CliAction::kUsageError, 2},
      {{"ROADS.DBF"}, CliAction::kRun, 0, {"ROADS.DBF"}},
      {{"~/data"}, CliAction::kRun, 0, {"~/data"}},
      {{""}, CliAction::kRun, 0, {""}},
      {{"--"}, CliAction::kRun, 0},
      {{"-"}, CliAction::kRun, 0, {"-"}},
      {{"--", "-x.dbf"}, CliAction::kRun, 0, {"-x.dbf"}},
      {{"A.DBF", "B.DBF"}, CliAction::kUsageError, 2},
      {{"A.DBF", "--", "B.DBF"}, CliAction::kUsageError, 2},
      {{"--help", "A.DBF", "B.DBF"}, CliAction::kHelp, 0},
      {{"--hel"}, CliAction::kUsageError, 2},
      {{"--help=x"}, CliAction::kUsageError, 2},
      {{"-hV"}, CliAction::kUsageError, 2},
      {{"-v"}, CliAction::kUsageError, 2},
      {{"--HELP"}, CliAction::kUsageError, 2},
      {{"--LIST"}, CliAction::kUsageError, 2},
      {{"--help", "x"}, CliAction::kHelp, 0},
      {{"x", "-V"}, CliAction::kVersion, 0},
  };
  for (const Case& c : cases) {
    const CliRequest r = parse(c.args);
    std::string shown;
    // The brackets show where one argument ends and the next begins, which a plain join would hide
    // in the failure text.
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    EXPECT_EQ(r.action, c.action) << shown;
    EXPECT_EQ(r.exit_code, c.exit_code) << shown;
    EXPECT_EQ(r.paths, c.paths) << shown;
    // True when "--deep" stands before any "--". A search that finds nothing yields end(), so a
    // missing "--" sets no limit and a missing "--deep" gives false. In "--check -- --deep" the
    // positions are 2 and 1, so the word is a path and the flag stays off. Comparing with a
    // string_view compares characters, not pointers.
    const bool deep = std::find(c.args.begin(), c.args.end(), std::string_view("--deep")) <
                      std::find(c.args.begin(), c.args.end(), std::string_view("--"));
    // A request for help or a usage error reports deep as false even if the flag was given, as in
    // "--deep --help".
    EXPECT_EQ(r.deep, deep && c.action != CliAction::kUsageError && c.action != CliAction::kHelp)
        << shown;
    // Just these three actions carry text to print; for the others the message has to be empty.
    const bool prints = c.action == CliAction::kHelp || c.action == CliAction::kVersion ||
                        c.action == CliAction::kUsageError;
    EXPECT_EQ(r.message.empty(), !prints) << shown;
  }
}

// Each message is one line that gives the reason, followed by the same usage block.
TEST(Cli, UsageErrorNamesTheArgumentSafely) {
  const std::string usage =
      "Usage: tabscope [FOLDER | TABLE]\n"
      "       tabscope --list [--deep] [FOLDER | TABLE]...\n"
      "       tabscope --json [--deep] [FOLDER | TABLE]...\n"
      "       tabscope --check [--deep] [FOLDER | TABLE]...\n"
      "       tabscope --csv | --records [--deleted] TABLE\n"
      "       tabscope --help | --version\n"
      "Try 'tabscope --help' for more information.\n";
  // The first argument that cannot be understood is the one quoted, here '-x' and not 'other'.
  EXPECT_EQ(parse({"-x", "other"}).message, "tabscope: unrecognized argument '-x'\n" + usage);
  EXPECT_EQ(parse({"ROADS.DBF", "-v"}).message, "tabscope: unrecognized argument '-v'\n" + usage);
  // With three paths the second is quoted, since that is where the limit of one is passed; 'X' is
  // not mentioned.
  EXPECT_EQ(parse({"ROADS.DBF", "~/data", "X"}).message,
            "tabscope: one FOLDER or TABLE at most for the screens ('~/data' is a second); "
            "--list, --json and --check take any number\n" +
                usage);
  EXPECT_EQ(parse({"--json", "--list"}).message,
            "tabscope: --list, --json, --check, --csv and --records exclude each other\n" + usage);
  EXPECT_EQ(parse({"--deep", "A.DBF"}).message,
            "tabscope: --deep goes with --check, --json or --list\n" + usage);
  // --csv is a mode, yet not one that takes --deep, so the answer is the same as with no mode at
  // all.
  EXPECT_EQ(parse({"--deep", "--csv", "A.DBF"}).message,
            "tabscope: --deep goes with --check, --json or --list\n" + usage);
  // An escape sequence in an argument must not reach the terminal as one.
  for (const std::vector<const char*>& evil :
       {std::vector<const char*>{"--\x1b]0;owned\a"}, {"A", "\x1b]0;owned\a"}}) {
    // The two lists reach the two messages that quote an argument: an unrecognized option and a
    // second path.
    const CliRequest esc = parse(evil);
    EXPECT_EQ(esc.message.find('\x1b'), std::string::npos);
    // Escape and bell each turn into one '?', and the printable characters between them stay. The
    // closing quote in the searched text shows that nothing follows the replaced bell.
    EXPECT_NE(esc.message.find("?]0;owned?'"), std::string::npos);
  }
}

TEST(Cli, VersionComesFromTheProjectVersion) {
  EXPECT_EQ(version_text(), std::string("tabscope ") + kVersion + "\n");
  EXPECT_EQ(parse({"--version"}).message, version_text());
  EXPECT_STRNE(kVersion, "");
}

// Looks for phrases anywhere in the help text, so their order and the wording around them may
// change freely.
TEST(Cli, HelpListsKeysEnvironmentAndExitStatus) {
  const std::string help = help_text();
  for (const char* needed : {"Usage: tabscope [FOLDER | TABLE]",
                             "tabscope --help | --version",
                             "tabscope ~/data/orders",
                             "tabscope --list [--deep] [FOLDER | TABLE]...",
                             "tabscope --json [--deep] [FOLDER | TABLE]...",
                             "tabscope --check --deep",
                             "tabscope --json ~/data",
                             "jq",
                             "Up, Down",
                             "Enter",
                             "Escape",
                             "any key",
                             "VIEW Another (Y/N)?",
                             "QUIT? (Q/A/I)",
                             "TEMP.DBF",
                             "TEMP1.DBF",
                             "TERM",
                             "NO_COLOR",
                             "LC_ALL",
                             "LANG",
                             "Exit status:",
                             "128+n",
                             "--version",
                             "-V",
                             "-h"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    // size() counts bytes, which equals columns only while the help text is ASCII and free of
    // tabs; the tab check below keeps the second half of that true.
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  }
  // getline drops line ends and treats a last line without one the same way, so the final newline
  // needs its own check.
  EXPECT_EQ(help.back(), '\n');
}

// Runs answer_cli with temporary files for stdout and stderr and returns what each got.
struct Answered {
  // Holds no value when answer_cli leaves the request unanswered, as it does for an empty command
  // line.
  std::optional<int> code;
  std::string out, err;
};

Answered answer(const CliRequest& request) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(out && err);
  Answered a;
  a.code = answer_cli(request, out, err);
  a.out = test::stream_text(out);
  a.err = test::stream_text(err);
  return a;
}

TEST(Cli, AnswerPrintsToTheRightStream) {
  const Answered run = answer(parse({}));
  EXPECT_FALSE(run.code.has_value());
  EXPECT_EQ(run.out + run.err, "");

  const Answered help = answer(parse({"-h"}));
  // An empty optional never equals 0, so this also checks that a code was returned at all.
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, help_text());
  EXPECT_EQ(help.err, "");

  const Answered version = answer(parse({"--version"}));
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, version_text());

  const Answered usage = answer(parse({"--nope"}));
  EXPECT_EQ(usage.code, 2);
  // A usage error leaves standard output empty, so a pipe or a redirected file does not receive
  // the message.
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, parse({"--nope"}).message);
}

TEST(Cli, FailedWriteIsReportedAndFails) {
  // On Linux this device opens normally, but writes to it fail with ENOSPC.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  // stdio may keep the text in its buffer, so the failure can surface as late as a flush. The 1
  // has to come back before the fclose below, which means that answer_cli itself must push the
  // text out and check the result.
  EXPECT_EQ(answer_cli(parse({"--help"}), full, err), 1);
  std::fclose(full);
  // The reason is the system's text for the write error, so errno must not be overwritten before
  // the message is built.
  EXPECT_EQ(test::stream_text(err),
            std::string("tabscope: cannot write: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
}  // namespace tabscope
