// How the listing for scripts takes the paths it is given, through the real binary:
// one table named by two paths is listed once, by its first spelling; names in another
// case are looked up in their folder's index, read once; a name too long for the
// system is said so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/listing_run.h"
#include "e2e/program_run.h"
#include "e2e/pty_terminal.h"
#include "support/dbf_fixture.h"
#include "support/dialect_table.h"

namespace tabscope::e2e {
namespace {

using Json = nlohmann::json;
using test::TempDir;

void write_plain(const std::string& dir, const std::string& name) {
  test::write_dialect_table(dir, name, {.fields = {{.name = "ID", .type = 'N', .size = 4}}});
}

std::vector<std::string> files_listed(const PlainRun& run) {
  const Json doc = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << run.out;
  std::vector<std::string> files;
  if (doc.is_discarded()) return files;
  for (const Json& t : doc["tables"]) files.push_back(t["file"]);
  return files;
}

TEST(ListingPaths, ATableNamedByTwoPathsIsListedOnceByTheFirst) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("a").c_str(), 0755), 0);
  write_plain(dir.file("a"), "T.DBF");
  write_plain(dir.file("a"), "U.DBF");
  ASSERT_EQ(::symlink(".", dir.file("a/self").c_str()), 0);
  const std::string a = dir.file("a");
  const struct {
    std::string from;
    std::vector<std::string> paths;
    std::vector<std::string> listed;
  } cases[] = {
      {dir.path(), {"a", a}, {"a/T.DBF", "a/U.DBF"}},
      {dir.path(), {"a", "a/self"}, {"a/T.DBF", "a/U.DBF"}},
      {a, {".", "../a"}, {"./T.DBF", "./U.DBF"}},
      {a, {"U.DBF", "."}, {"U.DBF", "./T.DBF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paths.back());
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    const PlainRun run = listing(c.from, args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(files_listed(run), c.listed);
  }
  // Two names of one file in one folder are two entries of it, listed as the picker
  // lists them.
  ASSERT_EQ(::link(dir.file("a/T.DBF").c_str(), dir.file("a/V.DBF").c_str()), 0);
  EXPECT_EQ(files_listed(listing(a, {"--json"})),
            (std::vector<std::string>{"T.DBF", "U.DBF", "V.DBF"}));
}

// The folder is read once for all the names in another case, not once a name.
TEST(ListingPaths, NamesInAnotherCaseReadTheirFolderOnce) {
  TempDir dir;
  std::vector<std::string> args = {"--list"};
  for (int i = 0; i < 20; ++i) {
    write_plain(dir.path(), "T" + std::to_string(i) + ".DBF");
    args.push_back("t" + std::to_string(i));
  }
  const TempDir trace_dir;
  const std::string trace = trace_dir.file("trace");
  std::vector<std::string> argv = {
      system_program("strace"), "-f", "-e",       "trace=openat", "-o", trace,
      system_program("env"),    "-C", dir.path(), TABSCOPE_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  const PlainRun run = run_without_terminal(argv);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("T19.DBF (dBASE III"), std::string::npos) << run.out;
  const std::vector<uint8_t> bytes = test::read_bytes(trace);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  int folder_opens = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_DIRECTORY") != std::string::npos) ++folder_opens;
  }
  EXPECT_EQ(folder_opens, 1);
}

TEST(ListingPaths, ANameTooLongForTheSystemIsSaidSo) {
  TempDir dir;
  const std::string name(300, 'a');
  const PlainRun run = listing(dir.path(), {"--list", name});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, name + ": DOS error 31, " + name + " (file name too long)\n");
}

}  // namespace
}  // namespace tabscope::e2e
