/*
 * Tests the lookup of names in a folder's listing, exactly with has or without regard to case with
 * find_any_case. FolderIndex is built from a list of names whose order decides between spellings;
 * FolderIndexes reads folders from disk and keeps one index for each, so later lookups see the
 * folder as it was at the first reading.
 */
#include "base/folder_index.h"

#include <gtest/gtest.h>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

TEST(FolderIndex, FindsNamesExactlyOrInAnyCaseTheFirstInFolderOrder) {
  // Roads.Fpt and ROADS.FPT differ only in case, so a search for roads.fpt fits both and the
  // earlier one wins.
  const FolderIndex index({"roads.dbf", "Roads.Fpt", "ROADS.FPT", "a.cpg"});
  EXPECT_TRUE(index.has("roads.dbf"));
  EXPECT_FALSE(index.has("ROADS.DBF"));
  EXPECT_EQ(index.find_any_case("roads.fpt"), "Roads.Fpt");
  EXPECT_EQ(index.find_any_case("A.CPG"), "a.cpg");
  EXPECT_EQ(index.find_any_case("b.cpg"), std::nullopt);
}

TEST(FolderIndex, AFolderOfManyNamesFindsEachAndOnlyThose) {
  // Enough names that many share their first slot; each spelled in two cases, the
  // lower-case one first.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    names.push_back("t" + std::to_string(i) + ".dbf");
    names.push_back("T" + std::to_string(i) + ".DBF");
  }
  const FolderIndex index(names);
  for (int i = 0; i < 5000; ++i) {
    const std::string lower = "t" + std::to_string(i) + ".dbf";
    // For i = 7, "T7.dbf" is spelled like neither "t7.dbf" nor "T7.DBF": the search in any case
    // gives the earlier "t7.dbf", and the exact lookup below finds nothing.
    ASSERT_EQ(index.find_any_case("T" + std::to_string(i) + ".dbf"), lower);
    ASSERT_TRUE(index.has("T" + std::to_string(i) + ".DBF"));
    ASSERT_FALSE(index.has("T" + std::to_string(i) + ".dbf"));
  }
  EXPECT_EQ(index.find_any_case("t5000.dbf"), std::nullopt);
  const FolderIndex empty(std::vector<std::string>{});
  EXPECT_EQ(empty.find_any_case("a"), std::nullopt);
  EXPECT_FALSE(empty.has(""));
}

TEST(FolderIndex, ReadsAFolderOnceForEveryLookup) {
  test::TempDir dir;
  test::write_bytes(dir.file("T.dbf"), {});
  test::write_bytes(dir.file("t.CPG"), {});
  FolderIndexes folders;
  // The reference points into folders, so folders has to outlive it.
  const FolderIndex& index = folders.folder(dir.path() + "/");
  EXPECT_EQ(index.find_any_case("T.cpg"), "t.CPG");
  // Asked again, the same index: the folder is not read again.
  test::write_bytes(dir.file("NEW.DBT"), {});
  EXPECT_EQ(&folders.folder(dir.path() + "/"), &index);
  // NEW.DBT is on disk by now, but the index was filled before it was written.
  EXPECT_FALSE(index.find_any_case("new.dbt"));
  // A folder that cannot be read behaves like an empty one. The temporary FolderIndexes lives
  // until the end of the full expression, long enough for the lookup.
  EXPECT_FALSE(FolderIndexes().folder(dir.file("missing")).find_any_case("T.dbf"));
}

}  // namespace
}  // namespace tabscope
