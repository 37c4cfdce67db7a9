#include "e2e/listing_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {

std::string schema_faults(const std::string& document) {
  const test::TempDir dir;
  test::write_bytes(dir.file("doc.json"), std::vector<uint8_t>(document.begin(), document.end()));
  const test::ShellRun run = test::run_shell(
      "python3 -c 'import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n"
      "print(\"valid\")' " TABSCOPE_SCHEMA " " +
      dir.file("doc.json") + " 2>&1");
  // Standard error is merged into the output, so a script that cannot even start counts as a
  // fault.
  return run.out == "valid\n" ? "" : run.out;
}

PlainRun listing(const std::string& dir, const std::vector<std::string>& args, bool as_nobody) {
  // In a UTF-8 locale, as the terminal tests run, whatever the one the tests run in:
  // the text forms are written in the locale's characters.
  std::vector<std::string> argv = {system_program("env"), "-C", dir, "LC_ALL=C.UTF-8",
                                   TABSCOPE_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  if (as_nobody) argv = nobodys_argv(argv, dir);
  PlainRun run = run_without_terminal(argv);
  if (std::find(args.begin(), args.end(), "--json") != args.end() && !run.out.empty()) {
    EXPECT_EQ(schema_faults(run.out), "");
  }
  return run;
}

}  // namespace tabscope::e2e
