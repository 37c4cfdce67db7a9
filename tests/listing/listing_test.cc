/*
 * Runs run_listing as a whole on small folders and checks its return code and what it writes to
 * its two streams. The helper list enters the folder, gives run_listing temporary files as streams
 * and reads both back afterwards. A table that can't be read makes the code 1 in both formats, but
 * its words go to the error stream for text and into the document for JSON.
 */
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

// Runs the listing in `dir` with temporary files for its two streams.
struct Listed {
  // Neither of the codes the tests expect, 0 and 1.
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
  // Bytes used are the 10 of NAME and the one of the deletion flag. B.DBF leaves no blank line of
  // its own between its neighbours.
  EXPECT_EQ(all.out,
            "A.DBF (dBASE III, cp437)\n"
            "  1 NAME       C   10  0\n"
            "Bytes Used: 11  Plus 0 Memo Bytes  2 Records\n"
            "\n"
            "C.DBF (dBASE III, cp437)\n"
            "Bytes Used: 1  Plus 0 Memo Bytes  0 Records\n");
  EXPECT_EQ(all.err, "B.DBF: Database error no dbf (file of 2 bytes, too short for a header)\n");

  // Named tables keep the order given, C before A, and A gets its extension.
  const Listed good = list(dir, ListingFormat::kText, {"C.DBF", "A"});
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out.substr(0, 6), "C.DBF ");
  EXPECT_NE(good.out.find("\n\nA.DBF (dBASE III, cp437)\n  1 NAME"), std::string::npos);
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
  // Opens without error, but a write to it fails with ENOSPC. With stdio's buffer that may show
  // only on a flush, so the results of the single print calls wouldn't be enough for the code.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(run_listing(ListingFormat::kText, {}, full, err), 1);
  // run_listing leaves the stream open, so closing it is up to the caller.
  std::fclose(full);
  EXPECT_EQ(test::stream_text(err),
            std::string("tabscope: cannot write: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
}  // namespace tabscope
