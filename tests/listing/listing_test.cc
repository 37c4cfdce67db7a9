#include "listing/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "listing/stream_text.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::ScopedChdir;
using test::TempDir;
using test::write_bytes;
using test::write_table;

const std::vector<DbfField> kOne = {{"NAME", 'C', 10, 0}};

TEST(Listing, GathersTheTablesOfTheFolderByThePickersRulesSorted) {
  TempDir dir;
  for (const char* name : {"b.dbf", "A.DBF", "c.Dbf", "a.b.dbf", "notes.txt", "x.dbf.bak", "dbf"}) {
    write_bytes(dir.file(name), {});
  }
  write_bytes(dir.file(".hidden.dbf"), {});
  ::mkdir(dir.file("dir.dbf").c_str(), 0755);
  ::mkfifo(dir.file("pipe.dbf").c_str(), 0644);
  ::symlink("b.dbf", dir.file("link.dbf").c_str());
  ::symlink("gone", dir.file("dangling.dbf").c_str());
  for (int i = 0; i < 150; ++i) write_bytes(dir.file("T" + std::to_string(1000 + i) + ".DBF"), {});
  ScopedChdir in(dir.path());
  const TableNames found = gather_tables({});
  EXPECT_EQ(found.error, "");
  ASSERT_EQ(found.names.size(), 155u);
  EXPECT_EQ(std::vector<std::string>(found.names.begin(), found.names.begin() + 2),
            (std::vector<std::string>{"A.DBF", "T1000.DBF"}));
  EXPECT_EQ(std::vector<std::string>(found.names.end() - 4, found.names.end()),
            (std::vector<std::string>{"a.b.dbf", "b.dbf", "c.Dbf", "link.dbf"}));
}

TEST(Listing, NamedTablesAreKeptAsGivenInTheirOrder) {
  const std::vector<std::string> named = {"z.dbf", "a", "z.dbf", "../x.DBF"};
  const TableNames t = gather_tables(named);
  EXPECT_EQ(t.names, named);
  EXPECT_EQ(t.error, "");
}

TEST(Listing, AFolderThatCannotBeReadIsAnError) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0311), 0);
  const int result = test::run_in_child(
      [&] {
        if (::chdir(dir.path().c_str()) != 0) return 2;
        const TableNames t = gather_tables({});
        return t.names.empty() && t.error == std::string("cannot read the current directory: ") +
                                                 std::strerror(EACCES)
                   ? 0
                   : 1;
      },
      true);
  EXPECT_EQ(result, 0);
}

// Runs the listing in `dir` with temporary files for its two streams.
struct Listed {
  int code = -1;
  std::string out, err;
};

Listed list(const TempDir& dir, ListingFormat format, const std::vector<std::string>& named = {}) {
  ScopedChdir in(dir.path());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Listed l;
  l.code = run_listing(format, named, out, err);
  l.out = test::stream_text(out);
  l.err = test::stream_text(err);
  return l;
}

TEST(Listing, TextHasABlankLineBetweenTablesAndFailuresOnTheErrorStream) {
  TempDir dir;
  write_table(dir.file("A.DBF"), kOne, 2);
  write_bytes(dir.file("B.DBF"), {'n', 'o'});
  write_table(dir.file("C.DBF"), {}, 0);
  const Listed all = list(dir, ListingFormat::kText);
  EXPECT_EQ(all.code, 1);
  EXPECT_EQ(all.out,
            "A.DBF (dBASE III, cp437)\n"
            "  1 NAME       C   10  0\n"
            "Bytes Used: 11  Plus 0 Memo Bytes  2 Records\n"
            "\n"
            "C.DBF (dBASE III, cp437)\n"
            "Bytes Used: 1  Plus 0 Memo Bytes  0 Records\n");
  EXPECT_EQ(all.err, "B.DBF: Database error no dbf (file of 2 bytes, too short for a header)\n");

  const Listed good = list(dir, ListingFormat::kText, {"C.DBF", "A"});
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out.substr(0, 6), "C.DBF ");
  EXPECT_NE(good.out.find("\n\nA (dBASE III, cp437)\n  1 NAME"), std::string::npos);
}

TEST(Listing, JsonHoldsEveryTableAndNothingGoesToTheErrorStream) {
  TempDir dir;
  write_table(dir.file("A.DBF"), kOne, 2);
  write_bytes(dir.file("B.DBF"), {'n', 'o'});
  const Listed l = list(dir, ListingFormat::kJson);
  EXPECT_EQ(l.code, 1);
  EXPECT_EQ(l.err, "");
  const nlohmann::json doc = nlohmann::json::parse(l.out);
  ASSERT_EQ(doc["tables"].size(), 2u);
  EXPECT_EQ(doc["tables"][0]["file"], "A.DBF");
  EXPECT_EQ(doc["tables"][0]["records"], 2);
  EXPECT_EQ(doc["tables"][1]["error"], "Database error no dbf");

  EXPECT_EQ(list(dir, ListingFormat::kJson, {"A.DBF"}).code, 0);
}

TEST(Listing, AnEmptyFolderListsNothing) {
  TempDir dir;
  const Listed l = list(dir, ListingFormat::kText);
  EXPECT_EQ(l.code, 0);
  EXPECT_EQ(l.out + l.err, "");
  const Listed j = list(dir, ListingFormat::kJson);
  EXPECT_EQ(j.code, 0);
  EXPECT_EQ(j.out, "{\"format\": 1, \"tables\": []}\n");
}

TEST(Listing, AFailedWriteIsReportedAndFails) {
  TempDir dir;
  write_table(dir.file("A.DBF"), kOne, 2);
  ScopedChdir in(dir.path());
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(run_listing(ListingFormat::kText, {}, full, err), 1);
  std::fclose(full);
  EXPECT_EQ(test::stream_text(err),
            std::string("tabscope: cannot write: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
}  // namespace tabscope
