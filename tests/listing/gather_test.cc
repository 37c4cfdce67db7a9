/*
 * Runs gather_tables on real temporary folders and compares the file names, failures and folder
 * indexes it returns with expected ones. The tests change into the folder they filled, so relative
 * paths resolve there and results can be compared as short names. Two helpers sit between: one
 * calls the gathering with a throwaway index, the other reduces the items to names and reports
 * unexpected failures. The last test keeps the index itself, because it looks into it after the
 * gathering.
 */
#include "listing/gather.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::ScopedChdir;
using test::TempDir;
using test::write_bytes;

std::vector<std::string> files_of(const std::vector<ListingItem>& items) {
  std::vector<std::string> files;
  // The check is not fatal: a failed item is still listed, so the caller's comparison shows the
  // whole result.
  for (const ListingItem& item : items) {
    EXPECT_FALSE(item.failure) << item.file;
    files.push_back(item.file);
  }
  return files;
}

// The items of `paths`, the folders' indexes left aside.
std::vector<ListingItem> gathered(const std::vector<std::string>& paths) {
  // The indexes die on return, so the folder pointer in the returned items must not be followed.
  FolderIndexes folders;
  return gather_tables(paths, folders);
}

TEST(Gather, TheCurrentFoldersTablesByThePickersRulesSorted) {
  TempDir dir;
  for (const char* name : {"b.dbf", "A.DBF", "c.Dbf", "a.b.dbf", "notes.txt", "x.dbf.bak", "dbf"}) {
    write_bytes(dir.file(name), {});
  }
  write_bytes(dir.file(".hidden.dbf"), {});
  ::mkdir(dir.file("dir.dbf").c_str(), 0755);
  ::mkfifo(dir.file("pipe.dbf").c_str(), 0644);
  // A link counts by what it leads to: this one reaches a regular file and is listed, the dangling
  // one is not.
  ASSERT_EQ(::symlink("b.dbf", dir.file("link.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("gone", dir.file("dangling.dbf").c_str()), 0);
  // Four digits throughout, T1000 to T1149, make name order and number order agree. With b.dbf,
  // A.DBF, c.Dbf, a.b.dbf and link.dbf they add up to 155.
  for (int i = 0; i < 150; ++i) write_bytes(dir.file("T" + std::to_string(1000 + i) + ".DBF"), {});
  ScopedChdir in(dir.path());
  const std::vector<std::string> found = files_of(gathered({}));
  // Fatal, since the iterator arithmetic below needs at least four entries.
  ASSERT_EQ(found.size(), 155u);
  EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 2),
            (std::vector<std::string>{"A.DBF", "T1000.DBF"}));
  EXPECT_EQ(std::vector<std::string>(found.end() - 4, found.end()),
            (std::vector<std::string>{"a.b.dbf", "b.dbf", "c.Dbf", "link.dbf"}));
}

TEST(Gather, FoldersAndTablesMixedInTheirOrderEachOnce) {
  TempDir dir;
  ::mkdir(dir.file("data").c_str(), 0755);
  ::mkdir(dir.file("X.DBF").c_str(), 0755);
  for (const char* name : {"data/A.DBF", "data/b.dbf", "X.DBF/INNER.DBF", "Z.DBF", "plain"}) {
    write_bytes(dir.file(name), {});
  }
  ScopedChdir in(dir.path());
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> files;
  };
  // In the third case data/a.dbf finds A.DBF whatever its case, data then adds only b.dbf, and the
  // remaining three paths repeat those two.
  const Case cases[] = {
      {{"data"}, {"data/A.DBF", "data/b.dbf"}},
      {{"data/"}, {"data/A.DBF", "data/b.dbf"}},
      {{"data/a.dbf", "data", "data/B", "./data/A.DBF", "data//b.dbf"},
       {"data/A.DBF", "data/b.dbf"}},
      // A folder named like a table is a folder; a name without extension gets ".DBF".
      {{"X.DBF", "z", "Z.DBF", "./Z.DBF"}, {"X.DBF/INNER.DBF", "Z.DBF"}},
      {{"data/../Z.DBF"}, {"data/../Z.DBF"}},
      {{"."}, {"./Z.DBF"}},
      {{dir.path()}, {dir.file("Z.DBF")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_of(gathered(c.paths)), c.files) << c.paths.front();
  }
}

// A path that names no table is an entry of its own, as typed, that says why.
TEST(Gather, PathsThatNameNoTableAreFailures) {
  TempDir dir;
  write_bytes(dir.file("plain"), {});
  write_bytes(dir.file("Z.DBF"), {});
  ScopedChdir in(dir.path());
  const std::vector<ListingItem> items = gathered({"GONE", "gone.dbf", "plain", "Z.DBF"});
  ASSERT_EQ(items.size(), 4u);
  const struct {
    const char* file;
    const char* error;
    const char* reason;
  } want[] = {
      {"GONE", "DOS error 2, GONE.DBF", "no such file or directory, nor GONE.DBF"},
      {"gone.dbf", "DOS error 2, gone.dbf", "no such file or directory"},
      {"plain", "DOS error 2, plain.DBF", "not a folder, and there is no table plain.DBF"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].file, want[i].file);
    // Must stop here when there is no failure, as the next lines dereference it.
    ASSERT_TRUE(items[i].failure) << want[i].file;
    EXPECT_EQ(items[i].failure->text(), want[i].error);
    EXPECT_EQ(items[i].failure->reason(), want[i].reason);
  }
  EXPECT_FALSE(items[3].failure);
}

TEST(Gather, EachFolderReadIsIndexedForTheFilesBesideItsTables) {
  TempDir dir;
  ::mkdir(dir.file("data").c_str(), 0755);
  write_bytes(dir.file("data/T.DBF"), {});
  write_bytes(dir.file("data/t.CPG"), {});
  ScopedChdir in(dir.path());
  FolderIndexes folders;
  const std::vector<ListingItem> items = gather_tables({"data"}, folders);
  EXPECT_EQ(files_of(items), std::vector<std::string>{"data/T.DBF"});
  // The index is the one the gathering read: a file written since is not in it. Each
  // table carries it, so that surveying it needs no look-up by folder name.
  write_bytes(dir.file("data/T.DBT"), {});
  const FolderIndex& index = folders.folder("data/");
  // Compares addresses: the item points into folders, which therefore has to outlive the items.
  EXPECT_EQ(items[0].folder, &index);
  EXPECT_EQ(index.find_any_case("T.cpg"), "t.CPG");
  EXPECT_EQ(index.find_any_case("T.DBT"), std::nullopt);
}

}  // namespace
}  // namespace tabscope
