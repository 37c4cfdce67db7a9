#include "program/cli.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "version.h"

namespace tabscope {
namespace {

CliRequest parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tabscope");
  return parse_cli(static_cast<int>(args.size()), args.data());
}

TEST(Cli, ArgumentsChooseTheAction) {
  struct Case {
    std::vector<const char*> args;
    CliAction action;
    int exit_code;
  };
  const Case cases[] = {
      {{}, CliAction::kRun, 0},
      {{"--help"}, CliAction::kHelp, 0},
      {{"-h"}, CliAction::kHelp, 0},
      {{"--version"}, CliAction::kVersion, 0},
      {{"-V"}, CliAction::kVersion, 0},
      {{"--version", "--help"}, CliAction::kHelp, 0},
      {{"-V", "-V"}, CliAction::kVersion, 0},
      {{"ROADS.DBF"}, CliAction::kUsageError, 2},
      {{""}, CliAction::kUsageError, 2},
      {{"--"}, CliAction::kUsageError, 2},
      {{"-"}, CliAction::kUsageError, 2},
      {{"--hel"}, CliAction::kUsageError, 2},
      {{"--help=x"}, CliAction::kUsageError, 2},
      {{"-hV"}, CliAction::kUsageError, 2},
      {{"-v"}, CliAction::kUsageError, 2},
      {{"--HELP"}, CliAction::kUsageError, 2},
      {{"--help", "x"}, CliAction::kUsageError, 2},
  };
  for (const Case& c : cases) {
    const CliRequest r = parse(c.args);
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    EXPECT_EQ(r.action, c.action) << shown;
    EXPECT_EQ(r.exit_code, c.exit_code) << shown;
    EXPECT_EQ(r.message.empty(), c.action == CliAction::kRun) << shown;
  }
}

TEST(Cli, UsageErrorNamesTheArgumentSafely) {
  const CliRequest r = parse({"-x", "other"});
  EXPECT_EQ(r.message,
            "tabscope: unrecognized argument '-x'\n"
            "Usage: tabscope [--help | --version]\n"
            "Try 'tabscope --help' for more information.\n");
  // An escape sequence in an argument must not reach the terminal as one.
  const CliRequest esc = parse({"\x1b]0;owned\a"});
  EXPECT_EQ(esc.message.find('\x1b'), std::string::npos);
  EXPECT_NE(esc.message.find("'?]0;owned?'"), std::string::npos);
}

TEST(Cli, VersionComesFromTheProjectVersion) {
  EXPECT_EQ(version_text(), std::string("tabscope ") + kVersion + "\n");
  EXPECT_EQ(parse({"--version"}).message, version_text());
  EXPECT_STRNE(kVersion, "");
}

TEST(Cli, HelpListsKeysEnvironmentAndExitStatus) {
  const std::string help = help_text();
  for (const char* needed :
       {"Usage: tabscope [--help | --version]", "Up, Down", "Enter", "Escape", "any key",
        "VIEW Another (Y/N)?", "QUIT? (Q/A/I)", "TEMP.DBF", "TEMP1.DBF", "TERM", "NO_COLOR",
        "LC_ALL", "LANG", "Exit status:", "128+n", "--version", "-V", "-h"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  }
  EXPECT_EQ(help.back(), '\n');
}

// Runs answer_cli with temporary files for stdout and stderr and returns what each got.
struct Answered {
  std::optional<int> code;
  std::string out, err;
};

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

Answered answer(const CliRequest& request) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_TRUE(out && err);
  Answered a;
  a.code = answer_cli(request, out, err);
  a.out = contents(out);
  a.err = contents(err);
  return a;
}

TEST(Cli, AnswerPrintsToTheRightStream) {
  const Answered run = answer(parse({}));
  EXPECT_FALSE(run.code.has_value());
  EXPECT_EQ(run.out + run.err, "");

  const Answered help = answer(parse({"-h"}));
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, help_text());
  EXPECT_EQ(help.err, "");

  const Answered version = answer(parse({"--version"}));
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, version_text());

  const Answered usage = answer(parse({"--nope"}));
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, parse({"--nope"}).message);
}

TEST(Cli, FailedWriteIsReportedAndFails) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(answer_cli(parse({"--help"}), full, err), 1);
  std::fclose(full);
  EXPECT_EQ(contents(err), std::string("tabscope: cannot write: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
}  // namespace tabscope
