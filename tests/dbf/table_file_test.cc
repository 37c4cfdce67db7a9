/*
 * Checks opening a table and reading single fields from it, against real files in temporary
 * directories. Opening goes through the file kind, the header and, where there is a memo field,
 * the memo file, and any failure comes back as a status whose text the tests compare. Other tests
 * count open descriptors and the process's own reads, to hold the class to reading just the header
 * on opening and keeping the latest record for further field reads.
 */
#include "dbf/table_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <cstdio>
#include <optional>

#include "support/dbf_fixture.h"
#include "support/read_count.h"

namespace tabscope {
namespace {

using test::DbfOddities;
using test::encode_dbt;
using test::odd_dbf;
using test::read_between;
using test::ReadCount;
using test::reads_so_far;
using test::TempDir;
using test::write_bytes;
using test::write_table;

// How many descriptors this process has open.
std::size_t open_descriptors() {
  // The iterator holds a descriptor of its own while it walks the directory, and that one is
  // counted too. Only the difference between two calls means anything.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// One file set-up and the outcome of opening it. make runs in an empty directory whose path isn't
// known beforehand, so error writes "@" in its place.
struct OpenCase {
  std::string name;
  std::function<void(const TempDir&)> make;
  std::string open_name;
  std::string error;  // "" when it opens
  bool opens;
};

TEST(TableFile, OpenOutcomes) {
  const std::vector<DbfField> two = {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}};
  // The FIFO has no writer, so an ordinary blocking open for reading would hang the test where an
  // error is wanted.
  const OpenCase cases[] = {
      {"a table", [&](const TempDir& d) { write_table(d.file("T.DBF"), two, 3); }, "T.DBF", "",
       true},
      {"missing", [](const TempDir&) {}, "T.DBF", "DOS error 2, @/T.DBF", false},
      {"a directory", [](const TempDir& d) { ::mkdir(d.file("T.DBF").c_str(), 0755); }, "T.DBF",
       "DOS error 5, @/T.DBF", false},
      {"a FIFO", [](const TempDir& d) { ::mkfifo(d.file("T.DBF").c_str(), 0644); }, "T.DBF",
       "DOS error 5, @/T.DBF", false},
      {"a symlink to a table",
       [&](const TempDir& d) {
         // The link's target is relative and resolves against the directory that holds the link,
         // whatever the working directory is.
         write_table(d.file("real.dbf"), two);
         EXPECT_EQ(::symlink("real.dbf", d.file("T.DBF").c_str()), 0);
       },
       "T.DBF", "", true},
      {"a text file",
       [](const TempDir& d) {
         write_bytes(d.file("T.DBF"), {'h', 'i', '\n'});
       },
       "T.DBF", "Database error no dbf", false},
      {"an empty file", [](const TempDir& d) { write_bytes(d.file("T.DBF"), {}); }, "T.DBF",
       "Database error no dbf", false},
      {"a bad type letter",
       [](const TempDir& d) {
         write_table(d.file("T.DBF"), {{"WHEN", 'T', 8, 0}});
       },
       "T.DBF", "Database error field type", false},
      {"a memo field without memo file",
       [](const TempDir& d) {
         // A missing memo file fails the whole open, and the error names the memo path, the
         // table's path with .DBT as its extension, not the table.
         write_table(d.file("T.DBF"), {{"NOTES", 'M', 10, 0}});
       },
       "T.DBF", "DOS error 2, @/T.DBT", false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    const Result<TableFile> opened = TableFile::open(dir.file(c.open_name));
    const Status& s = opened.status();
    std::string expected = c.error;
    if (const auto at = expected.find('@'); at != std::string::npos) {
      expected.replace(at, 1, dir.path());
    }
    // A successful open has an empty status text, so the same comparison serves both outcomes.
    EXPECT_EQ(s.text(), expected);
    EXPECT_EQ(opened.is_ok(), c.opens);
  }
}

TEST(TableFile, MemoFileStaysOpenWithItsTable) {
  TempDir dir;
  write_table(dir.file("M.DBF"), {{"NOTES", 'M', 10, 0}}, 1);
  write_table(dir.file("P.DBF"), {{"NAME", 'C', 5, 0}}, 1);
  write_bytes(dir.file("M.DBT"), encode_dbt({"memo"}));
  // Each table holds its own descriptor, and the memo table its memo file's besides.
  const std::size_t before = open_descriptors();
  // Both results stay in scope to the end, since the last count includes the descriptors of this
  // table as well: two here and one for the plain table make three.
  const Result<TableFile> memo = TableFile::open(dir.file("M.DBF"));
  ASSERT_TRUE(memo.is_ok());
  EXPECT_EQ(open_descriptors(), before + 2);
  const Result<TableFile> plain = TableFile::open(dir.file("P.DBF"));
  ASSERT_TRUE(plain.is_ok());
  EXPECT_EQ(open_descriptors(), before + 3);
}

TEST(TableFile, UnreadableTableIsDosError5) {
  TempDir dir;
  // Other users can pass through the directory with this mode, so a refusal comes from the file's
  // own mode 0. That mode doesn't hold back root, so the check depends on the child running
  // without root's rights.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string path = dir.file("LOCKED.DBF");
  write_table(path, {{"NAME", 'C', 10, 0}});
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const int result = test::run_in_child(
      [&] {
        const Result<TableFile> opened = TableFile::open(path);
        const Status& s = opened.status();
        return s.dos_code() == 5 && s.detail() == path && !opened.is_ok() ? 0 : 1;
      },
      true);
  EXPECT_EQ(result, 0);
}

TEST(TableFile, OpeningReadsTheHeaderAndNothingMore) {
  TempDir dir;
  std::vector<DbfField> fields;
  for (int i = 0; i < 40; ++i) fields.push_back({"F" + std::to_string(i), 'C', 12, 0});
  write_table(dir.file("T.DBF"), fields, 50);
  // The prefix, 40 descriptors and one terminator byte. The 50 records of 1 + 40 * 12 = 481 bytes
  // behind it are enough for any reading ahead to show in the count.
  const uint64_t header_length = kDbfPrefixSize + 40 * kDbfDescriptorSize + 1;

  // The counters cover the whole process, so nothing else that reads may be put between the two
  // samples.
  const std::optional<ReadCount> before = reads_so_far();
  if (!before) GTEST_SKIP() << "no /proc/self/io";
  Result<TableFile> table = TableFile::open(dir.file("T.DBF"));
  ASSERT_TRUE(table.is_ok());
  const std::optional<ReadCount> after = reads_so_far();
  ASSERT_TRUE(after);
  EXPECT_EQ(table->header().header_length, header_length);
  // The first member is the number of bytes read; the test below uses the second, the number of
  // read calls.
  EXPECT_EQ(read_between(*before, *after).first, header_length);
}

TEST(TableFile, ARecordIsReadOnceForAllItsFields) {
  TempDir dir;
  const std::vector<DbfField> fields = {{"A", 'C', 3, 0}, {"B", 'N', 4, 0}, {"C", 'L', 1, 0}};
  write_bytes(dir.file("T.DBF"), encode_dbf(fields, {{"one", "1", "T"}, {"two", "22", "F"}}));
  Result<TableFile> table = TableFile::open(dir.file("T.DBF"));
  ASSERT_TRUE(table.is_ok());

  const std::optional<ReadCount> start = reads_so_far();
  if (!start) GTEST_SKIP() << "no /proc/self/io";
  // Each step: the fields asked for, what they hold, and the reads they may take.
  struct Step {
    int64_t recno;
    std::vector<int> fields;
    std::vector<std::string> want;
    uint64_t reads;
  };
  // The first step asks for four values and pays for one read. Staying on record 2 costs nothing,
  // but going back to record 1 costs a read again, because only the latest record is kept.
  const Step steps[] = {
      {1, {0, 1, 2, 0}, {"one", "   1", "T", "one"}, 1},
      {2, {2, 1}, {"F", "  22"}, 1},
      {2, {0}, {"two"}, 0},
      {1, {1}, {"   1"}, 1},
  };
  ReadCount before = *start;
  for (const Step& step : steps) {
    for (std::size_t i = 0; i < step.fields.size(); ++i) {
      EXPECT_EQ(table->read_field(step.recno, step.fields[i]), step.want[i]) << step.recno;
    }
    const std::optional<ReadCount> after = reads_so_far();
    ASSERT_TRUE(after);
    EXPECT_EQ(read_between(before, *after).second, step.reads) << "record " << step.recno;
    // Each step is measured from the end of the one before, so the steps depend on their order.
    before = *after;
  }
}

TEST(TableFile, ARecordCutShortKeepsTheFieldsItHolds) {
  TempDir dir;
  const std::vector<DbfField> fields = {{"A", 'C', 3, 0}, {"B", 'C', 5, 0}};
  std::vector<uint8_t> bytes = encode_dbf(fields, {{"abc", "defgh"}});
  bytes.resize(bytes.size() - 4);  // the end marker and the last three bytes of B
  write_bytes(dir.file("T.DBF"), bytes);
  Result<TableFile> table = TableFile::open(dir.file("T.DBF"));
  ASSERT_TRUE(table.is_ok());

  // Of the record's 9 bytes 6 are left: the deletion flag, "abc" and "de". A is whole and is
  // returned; B is incomplete and reads as empty, not as "de".
  EXPECT_EQ(table->read_field(1, 0), "abc");
  EXPECT_EQ(table->read_field(1, 1), "");
}

TEST(TableFile, ReadsOneFieldOfOneRecord) {
  TempDir dir;
  const std::vector<DbfField> fields = {
      {"NAME", 'C', 6, 0}, test::wide_char_field("LONG", 300), {"QTY", 'N', 4, 0}};
  write_bytes(dir.file("T.DBF"), encode_dbf(fields, {{"first", "x", "7"}, {"second", "y", "-12"}}));
  Result<TableFile> table = TableFile::open(dir.file("T.DBF"));
  ASSERT_TRUE(table.is_ok());

  EXPECT_EQ(table->find_field("qty"), 2);
  // A name has to match in full, though in either case; a prefix is not enough.
  EXPECT_EQ(table->find_field("QT"), -1);
  EXPECT_EQ(table->read_field(1, 0), "first ");
  // The value keeps its padding, and its 300 characters show that a length above 255 survives the
  // header's one-byte length field.
  EXPECT_EQ(table->read_field(2, 1), "y" + std::string(299, ' '));
  EXPECT_EQ(table->read_field(2, 2), " -12");
  // Records count from 1 and fields from 0. With two records and three fields, each pair is just
  // outside one end of a range, and gives an empty value.
  for (auto [rec, index] : {std::pair{0, 0}, {3, 0}, {1, -1}, {1, 3}}) {
    EXPECT_EQ(table->read_field(rec, index), "") << rec << "/" << index;
  }
}

TEST(TableFile, FieldsPastTheRecordLengthAreNotRead) {
  TempDir dir;
  DbfOddities odd;
  odd.record_length = 1 + 4;  // the header claims less than the fields need
  write_bytes(dir.file("T.DBF"),
              odd_dbf({{"A", 'C', 4, 0}, {"B", 'C', 4, 0}}, {{"aaaa", "bbbb"}}, odd));
  Result<TableFile> table = TableFile::open(dir.file("T.DBF"));
  ASSERT_TRUE(table.is_ok());
  // The flag and A fill the 5 bytes of a record. B would start at byte 5, already outside it, so
  // its value is empty.
  EXPECT_EQ(table->read_field(1, 0), "aaaa");
  EXPECT_EQ(table->read_field(1, 1), "");
}

}  // namespace
}  // namespace tabscope
