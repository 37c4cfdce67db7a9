/*
 * Creates memo files in temporary folders and opens them through open_memo_file, with and without
 * a folder index, to pin down which spelling of the name wins and what a failure reports. With an
 * up-to-date index both ways must give the same name and status. A whole index that is out of date
 * still decides, while a partial one does not.
 */
#include "dbf/memo_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::encode_dbt;
using test::TempDir;
using test::write_bytes;

TEST(MemoFile, NameDropsTheTableExtension) {
  EXPECT_EQ(memo_file_name("ROADS.DBF"), "ROADS.DBT");
  EXPECT_EQ(memo_file_name("a.b.dbf"), "a.b.DBT");
  EXPECT_EQ(memo_file_name("dir.x/roads"), "dir.x/roads.DBT");
}

TEST(MemoFile, FoundByUpperThenLowerThenAnyCase) {
  struct Case {
    const char* table;
    std::vector<const char*> present;
    const char* opened;  // content of the file that must be opened; nullptr: missing
  };
  const Case cases[] = {
      {"Roads.dbf", {"Roads.DBT", "Roads.dbt", "ROADS.DBT"}, "Roads.DBT"},
      {"Roads.dbf", {"Roads.dbt", "ROADS.DBT"}, "Roads.dbt"},
      {"Roads.dbf", {"rOADs.dBt"}, "rOADs.dBt"},
      {"Roads.dbf", {"Roads.DBT.bak", "Road.DBT", "Roads"}, nullptr},
      {"sub/Roads.dbf", {"sub/roads.DBT"}, "sub/roads.DBT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.present.size()));
    TempDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    for (const char* name : c.present) {
      // Each file holds its own name as its content, so what is read back shows which spelling was
      // opened. The cases need a file system that keeps Roads.DBT and Roads.dbt apart.
      write_bytes(dir.file(name), std::vector<uint8_t>(name, name + std::strlen(name)));
    }
    MemoFile memo = open_memo_file(dir.file(c.table));
    // Through the folder's index, the same file or the same failure.
    const std::string folder(split_folder(dir.file(c.table)).folder);
    const MemoFile indexed = open_memo_file(dir.file(c.table), "DBT", FolderIndex::read(folder));
    EXPECT_EQ(indexed.name, memo.name);
    EXPECT_EQ(indexed.status.text(), memo.status.text());
    const Status& s = memo.status;
    if (c.opened == nullptr) {
      // DOS error 2 is file not found; the name reported is the preferred spelling, with DBT in
      // capitals.
      EXPECT_EQ(s.dos_code(), 2);
      EXPECT_EQ(s.detail(), memo_file_name(dir.file(c.table)));
      EXPECT_EQ(memo.name, s.detail());
      EXPECT_FALSE(memo.fd.valid());
      continue;
    }
    ASSERT_TRUE(s.is_ok()) << s.text();
    EXPECT_EQ(memo.name, dir.file(c.opened));
    char buf[64] = {};
    const ssize_t n = read_at(memo.fd.get(), 0, {reinterpret_cast<uint8_t*>(buf), sizeof buf});
    EXPECT_EQ(std::string(buf, n), c.opened);
  }
}

TEST(MemoFile, AWholeIndexSaysWhichNamesAreThereAndOneThatIsNotIsTried) {
  TempDir dir;
  const FolderIndex before = FolderIndex::read(dir.path() + "/");
  ASSERT_TRUE(before.whole());
  write_bytes(dir.file("T.DBT"), {});
  // Read before the memo file was written: it is not there for the whole index.
  EXPECT_EQ(open_memo_file(dir.file("T.DBF"), "DBT", before).status.dos_code(), 2);
  FolderIndex part;
  // An error put into the index makes it incomplete, so a name absent from it proves nothing and
  // the file is tried on disk.
  part.index(EIO);
  EXPECT_TRUE(open_memo_file(dir.file("T.DBF"), "DBT", part).status.is_ok());
  EXPECT_FALSE(FolderIndex::read(dir.file("missing")).whole());
}

TEST(MemoFile, UnreadableMemoIsDosError5WithItsName) {
  TempDir dir;
  // Other users may enter the folder, so that the refusal comes from the memo's own mode 0.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string memo = dir.file("T.DBT");
  write_bytes(memo, encode_dbt({"text"}));
  ASSERT_EQ(::chmod(memo.c_str(), 0), 0);
  const int result = test::run_in_child(
      [&] {
        const MemoFile m = open_memo_file(dir.file("T.DBF"));
        // The child answers by its result, 0 when the code, the detail and the name are right.
        return m.status.dos_code() == 5 && m.status.detail() == memo && m.name == memo ? 0 : 1;
      },
      true);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tabscope
