// The listing for scripts through the real binary where something cannot be read: a
// file beside a table (its .cpg, its memo file), the conversion of its names, a table
// behind a link into a closed place, and the order its lines keep when both outputs go
// to one pipe. A failed open is said with its reason, never taken for absence, and a
// listing that could not do its work exits 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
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
using test::DialectField;
using test::DialectTable;
using test::TempDir;

// A table whose one name is not ASCII, so that its code page matters: NAMé in cp1252.
DialectTable ansi_table(uint8_t version = 0x03) {
  return {.version = version,
          .language_driver = 0x57,
          .fields = {{.name = "NAM\xE9", .type = 'C', .size = 4}}};
}

// What a file beside a table can be that is there but cannot be read.
// kClosed (mode 000) is read as "nobody", whom the permission bits bind.
enum class Unreadable { kFifo, kFolder, kDevice, kLoop, kClosed };

void make_unreadable(const std::string& path, Unreadable kind) {
  switch (kind) {
    case Unreadable::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Unreadable::kFolder:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      break;
    case Unreadable::kDevice:
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
      break;
    case Unreadable::kLoop:
      ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0);
      break;
    case Unreadable::kClosed:
      test::write_bytes(path, {'1', '2', '5', '2'});
      ASSERT_EQ(::chmod(path.c_str(), 0), 0);
      break;
  }
}

struct UnreadableCase {
  Unreadable kind;
  std::string reason;
};

const std::vector<UnreadableCase> kUnreadable = {
    {Unreadable::kFifo, "a FIFO, not a regular file"},
    {Unreadable::kFolder, "a directory, not a regular file"},
    {Unreadable::kDevice, "a device, not a regular file"},
    {Unreadable::kLoop, "a symbolic link that loops"},
    {Unreadable::kClosed, "permission denied"},
};

// Whether case `c` can be run in `dir`: a closed file needs "nobody" to be closed to.
bool runnable(const UnreadableCase& c, const std::string& dir) {
  if (c.kind != Unreadable::kClosed) return true;
  EXPECT_EQ(::chmod(dir.c_str(), 0755), 0);
  return why_nobody_cannot_run(dir).empty();
}

Json problems_of(const PlainRun& run) {
  const Json doc = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << run.out;
  if (doc.is_discarded()) return Json::array();
  return doc["tables"][0]["problems"];
}

TEST(ListingFailures, ACpgFileThatCannotBeReadIsAProblemAndLeavesTheEncodingUnknown) {
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    test::write_dialect_table(dir.path(), "T.DBF", ansi_table());
    make_unreadable(dir.file("T.cpg"), c.kind);
    if (!runnable(c, dir.path())) continue;  // as nobody, which cannot be here
    const bool nobody = c.kind == Unreadable::kClosed;
    const PlainRun json = listing(dir.path(), {"--json", "T.DBF"}, nobody);
    const Json doc = Json::parse(json.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << json.out;
    const Json& t = doc["tables"][0];
    EXPECT_EQ(t["encoding"], nullptr);
    EXPECT_EQ(t["encoding_from"], "cpg");
    EXPECT_EQ(t["problems"],
              Json::parse(
                  R"([{"code":"cpg_unreadable","text":"the code page file T.cpg cannot be read: )" +
                  c.reason + "\"}]"));
    const PlainRun text = listing(dir.path(), {"--list", "T.DBF"}, nobody);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "T.DBF (dBASE III, unknown code page)");
    const PlainRun check = listing(dir.path(), {"--check", "T.DBF"}, nobody);
    EXPECT_EQ(check.code, 1);
    EXPECT_EQ(check.out, "T.DBF: the code page file T.cpg cannot be read: " + c.reason + "\n");
  }
}

TEST(ListingFailures, AMemoFileThatCannotBeOpenedIsSaidWhyNotCalledMissing) {
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    test::write_dialect_table(
        dir.path(), "M.DBF",
        {.version = 0x83, .fields = {{.name = "NOTES", .type = 'M', .size = 10}}});
    make_unreadable(dir.file("M.DBT"), c.kind);
    if (!runnable(c, dir.path())) continue;  // as nobody, which cannot be here
    const bool nobody = c.kind == Unreadable::kClosed;
    const PlainRun json = listing(dir.path(), {"--json", "M.DBF"}, nobody);
    EXPECT_EQ(
        problems_of(json),
        Json::parse(
            R"([{"code":"memo_unreadable","text":"the table has memo fields, but its memo file M.DBT cannot be read: )" +
            c.reason + "\"}]"));
    EXPECT_EQ(listing(dir.path(), {"--check", "M.DBF"}, nobody).code, 1);
  }
}

// In a folder one may enter but not read, a memo file in another case cannot be looked
// for: that is said, not that there is none. The names tried by rule are still found.
TEST(ListingFailures, AMemoFileInAFolderThatCannotBeSearchedIsNotCalledMissing) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("xonly").c_str(), 0700), 0);
  const DialectTable memo_table{.version = 0x83,
                                .fields = {{.name = "NOTES", .type = 'M', .size = 10}}};
  const test::MemoSpec memo{.kind = test::MemoKind::kDbase3, .memos = {"a memo"}};
  test::write_dialect_table(dir.file("xonly"), "LOWER.DBF", memo_table);
  test::write_bytes(dir.file("xonly/LOWER.dbt"), test::encode_memo(memo));
  test::write_dialect_table(dir.file("xonly"), "MIXED.DBF", memo_table);
  test::write_bytes(dir.file("xonly/Mixed.Dbt"), test::encode_memo(memo));
  ASSERT_EQ(::chmod(dir.file("xonly").c_str(), 0711), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (const std::string why = why_nobody_cannot_run(dir.path()); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(problems_of(listing(dir.path(), {"--json", "xonly/LOWER.DBF"}, true)), Json::array());
  EXPECT_EQ(problems_of(listing(dir.path(), {"--json", "xonly/MIXED.DBF"}, true)),
            Json::parse(R"([{"code":"memo_unreadable","text":"the table has memo fields, but its )"
                        R"(memo file xonly/MIXED.DBT cannot be read: not there as named, and its )"
                        R"(folder cannot be read to look in any case: Permission denied"}])"));
}

// iconv_open fails for a code page when its module cannot be had: here an alias that
// leads to a module that is not there, through GCONV_PATH.
TEST(ListingFailures, NamesThatCannotBeDecodedMakeTheListingFail) {
  TempDir dir;
  test::write_dialect_table(dir.path(), "ANSI.DBF", ansi_table());
  test::write_dialect_table(dir.path(), "PLAIN.DBF",
                            {.fields = {{.name = "NAME", .type = 'C', .size = 4}}});
  const std::string modules = "alias\tCP1252//\tBROKEN//\nmodule\tBROKEN//\tINTERNAL\tNOSUCH\t1\n";
  test::write_bytes(dir.file("gconv-modules"),
                    std::vector<uint8_t>(modules.begin(), modules.end()));
  for (const char* format : {"--list", "--json", "--check"}) {
    SCOPED_TRACE(format);
    const PlainRun run =
        run_without_terminal({system_program("env"), "-C", dir.path(), "GCONV_PATH=" + dir.path(),
                              TABSCOPE_BIN, format, "ANSI.DBF", "PLAIN.DBF"});
    EXPECT_EQ(run.code, 1);
    const std::string all = run.out + run.err;
    EXPECT_NE(all.find("DOS error 31, ANSI.DBF"), std::string::npos) << all;
    EXPECT_NE(all.find("cannot decode the field names from cp1252: Invalid argument"),
              std::string::npos)
        << all;
    if (std::string(format) != "--check") {
      EXPECT_NE(run.out.find("PLAIN.DBF"), std::string::npos) << "the next table is still listed";
    }
  }
}

TEST(ListingFailures, ATableBehindALinkIntoAClosedPlaceIsListedAsUnreadable) {
  TempDir dir;
  test::write_dialect_table(dir.path(), "A.DBF",
                            {.fields = {{.name = "ID", .type = 'N', .size = 4}}});
  ASSERT_EQ(::mkdir(dir.file("closed").c_str(), 0700), 0);
  test::write_dialect_table(dir.file("closed"), "X.DBF",
                            {.fields = {{.name = "ID", .type = 'N', .size = 4}}});
  ASSERT_EQ(::symlink("closed/X.DBF", dir.file("B.DBF").c_str()), 0);
  test::write_dialect_table(dir.path(), "C.DBF",
                            {.fields = {{.name = "ID", .type = 'N', .size = 4}}});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (const std::string why = why_nobody_cannot_run(dir.path()); !why.empty()) GTEST_SKIP() << why;
  const PlainRun run = listing(dir.path(), {"--json"}, true);
  ASSERT_NE(run.code, 125) << "cannot run as nobody: " << run.err;
  EXPECT_EQ(run.code, 1);
  const Json doc = Json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  ASSERT_EQ(doc["tables"].size(), 3u) << run.out;
  EXPECT_EQ(doc["tables"][1], Json({{"file", "B.DBF"},
                                    {"ok", false},
                                    {"error", "DOS error 5, B.DBF"},
                                    {"reason", "permission denied"}}));
  const PlainRun check = listing(dir.path(), {"--check", "."}, true);
  EXPECT_EQ(check.code, 1) << "a table never read is not sound";
  EXPECT_EQ(check.out, "./B.DBF: DOS error 5, ./B.DBF (permission denied)\n");
}

// Standard output is fully buffered into a pipe; a line on standard error must still
// come after the tables listed ahead of it.
TEST(ListingFailures, ThroughOnePipeTheLinesKeepTheOrderOfThePaths) {
  TempDir dir;
  for (const char* name : {"A.DBF", "C.DBF"}) {
    test::write_dialect_table(dir.path(), name,
                              {.fields = {{.name = "ID", .type = 'N', .size = 4}}});
  }
  test::write_bytes(dir.file("B.DBF"), {'n', 'o'});
  const test::ShellRun run = test::run_shell(
      "cd '" + dir.path() + "' && " TABSCOPE_BIN " --list A.DBF B.DBF C.DBF 2>&1 | cat");
  const std::size_t a = run.out.find("A.DBF (");
  const std::size_t b = run.out.find("B.DBF: Database error no dbf");
  const std::size_t c = run.out.find("C.DBF (");
  ASSERT_NE(a, std::string::npos) << run.out;
  ASSERT_NE(b, std::string::npos) << run.out;
  ASSERT_NE(c, std::string::npos) << run.out;
  EXPECT_LT(a, b) << run.out;
  EXPECT_LT(b, c) << run.out;
}

}  // namespace
}  // namespace tabscope::e2e
