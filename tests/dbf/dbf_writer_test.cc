/*
 * Checks the bytes of encoded tables and memo files, and how a new file is put on disk. A table
 * with a field of each common type is encoded, read back through the header decoder and then
 * compared record by record. The file tests work in a temporary directory and expect a refused or
 * failed write to leave the directory as it was.
 */
#include "dbf/dbf_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::dbt_blocks;
using test::encode_dbt;
using test::read_bytes;
using test::TempDir;

// Does no bounds check: at + n must not pass the end of b, so the size or the record length has to
// be known first.
std::string text_at(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + at, b.begin() + at + n);
}

// The scratch table's date comes from the clock alone, and is the day gmtime gives now.
TEST(DbfWriter, UtcDateFromTheClockAlone) {
  std::tm utc{};
  // The clock is read on both sides of the call because midnight may pass between them; the date
  // has to match one of the two days.
  const std::time_t before = std::time(nullptr);
  const DbfDate today = today_utc_dbf_date();
  const std::time_t after = std::time(nullptr);
  bool seen = false;
  for (const std::time_t at : {before, after}) {
    gmtime_r(&at, &utc);
    seen = seen ||
           (today.year == utc.tm_year && today.month == utc.tm_mon + 1 && today.day == utc.tm_mday);
  }
  EXPECT_TRUE(seen) << int(today.year) << "-" << int(today.month) << "-" << int(today.day);
}

TEST(DbfWriter, RoundTripsThroughTheHeaderDecoder) {
  const std::vector<DbfField> fields = {{"NAME", 'C', 6, 0},
                                        {"PRICE", 'N', 7, 2},
                                        {"PAID", 'L', 1, 0},
                                        {"DUE", 'D', 8, 0},
                                        {"NOTES", 'M', 10, 0}};
  // The second record gives two cells for five fields, and its name is longer than the 6 bytes of
  // NAME.
  const std::vector<DbfRecord> records = {{"Ann", "12.50", "T", "20240229", "1"},
                                          {"Bartholomew", "-3"}};
  const DbfDate before = today_dbf_date();
  const std::vector<uint8_t> b = encode_dbf(fields, records);

  const test::ScreensView d = test::screens_view(b, b.size());
  ASSERT_EQ(d.fault, test::HeaderFault::kNone);
  EXPECT_EQ(d.version, 0x83);  // a memo field
  EXPECT_EQ(d.fields, fields);
  EXPECT_EQ(d.record_count, 2u);
  EXPECT_EQ(d.header_length, 32 + 5 * 32 + 1);
  EXPECT_EQ(d.record_length, 1 + 6 + 7 + 1 + 8 + 10);
  // The terminator lies right after the fifth descriptor, at offset 192.
  EXPECT_EQ(b[32 + 5 * 32], 0x0D);

  const DbfDate stamped{b[1], b[2], b[3]};
  const DbfDate after = today_dbf_date();
  // The stamp may fall on either side of midnight, hence a comparison with both dates.
  auto same = [](DbfDate x, DbfDate y) {
    return x.year == y.year && x.month == y.month && x.day == y.day;
  };
  EXPECT_TRUE(same(stamped, before) || same(stamped, after));
  std::tm local{};
  const std::time_t now = std::time(nullptr);
  // This date is the local day, unlike the scratch table's, which is UTC.
  localtime_r(&now, &local);
  EXPECT_EQ(after.year, local.tm_year);  // years since 1900
  EXPECT_EQ(after.month, local.tm_mon + 1);

  const std::size_t r1 = d.header_length;
  const std::size_t r2 = r1 + d.record_length;
  // Text is padded on the right; numbers and the memo's block number are set to the right of their
  // fields. The first space is the deletion flag.
  EXPECT_EQ(text_at(b, r1, d.record_length), " Ann     12.50T20240229" + std::string(9, ' ') + "1");
  // The name is cut to 6 bytes, and the cells not given are blanks: 1 + 8 + 10 = 19.
  EXPECT_EQ(text_at(b, r2, d.record_length), " Bartho     -3" + std::string(19, ' '));
  ASSERT_EQ(b.size(), r2 + d.record_length + 1);
  EXPECT_EQ(b.back(), 0x1A);
}

TEST(DbfWriter, WideCharacterFieldTakesBothLengthBytes) {
  const std::vector<uint8_t> b = encode_dbf({test::wide_char_field("NOTES", 300)}, {{"x"}});
  // 300 is 1 * 256 + 44: the low byte goes in the length, the high byte in the decimals.
  EXPECT_EQ(b[32 + 16], 44);
  EXPECT_EQ(b[32 + 17], 1);
  EXPECT_EQ(b.size(), 32u + 32 + 1 + 301 + 1);
}

TEST(DbfWriter, MemoFileBlocks) {
  const std::vector<std::string> memos = {"short", std::string(600, 'm')};
  // Block 0 is the header, so the first memo starts at block 1. The second, 600 bytes and its end
  // mark, takes blocks 2 and 3, which makes 4 the next free one.
  const std::vector<uint32_t> blocks = dbt_blocks(memos);
  const std::vector<uint8_t> b = encode_dbt(memos);
  EXPECT_EQ(blocks, (std::vector<uint32_t>{1, 2}));
  ASSERT_EQ(b.size(), 4u * 512);  // header, one block, two blocks
  EXPECT_EQ(b[0], 4);             // next free block
  EXPECT_EQ(b[16], 0x03);
  EXPECT_EQ(text_at(b, 512, 7), "short\x1A\x1A");
  // The second memo starts at 2 * 512 = 1024, and its end mark follows its 600 bytes.
  EXPECT_EQ(b[1024 + 600], 0x1A);
}

TEST(DbfWriter, NewFileNeverReplacesAnything) {
  TempDir dir;
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  test::write_bytes(dir.file("taken"), {'o', 'l', 'd'});
  ASSERT_EQ(::symlink("taken", dir.file("link").c_str()), 0);
  // Opening this link in the ordinary way to create a file would make its target, nowhere; the
  // lstat below shows that this did not happen.
  ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);

  for (const char* name : {"taken", "link", "dangling", "folder"}) {
    const Status s = test::write_new_file(dir.file(name), bytes);
    EXPECT_EQ(s.dos_code(), 80) << name;
    EXPECT_EQ(s.detail(), dir.file(name));
  }
  EXPECT_EQ(read_bytes(dir.file("taken")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  struct stat st {};
  EXPECT_NE(::lstat(dir.file("nowhere").c_str(), &st), 0);

  // A fixed umask makes the mode checked below independent of the one the tests were started with.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(test::write_new_file(dir.file("fresh"), bytes).is_ok());
  ::umask(mask);
  EXPECT_EQ(read_bytes(dir.file("fresh")), bytes);
  ASSERT_EQ(::stat(dir.file("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // A missing directory has its own code, apart from the one for a name already taken.
  EXPECT_EQ(test::write_new_file(dir.file("no/such/dir"), bytes).dos_code(), 2);
}

TEST(DbfWriter, FailedWriteLeavesNoFile) {
  TempDir dir;
  const std::string path = dir.file("big.dbf");
  // The file size limit and the ignored signal are set in a child, since they would otherwise hold
  // for the tests that follow in this process.
  const int result = test::run_in_child([&] {
    // Past the limit write() must fail with EFBIG instead of the signal killing us.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    const Status s = test::write_new_file(path, std::vector<uint8_t>(5000, 'x'));
    // The exit codes tell the steps apart: 10 if the limit could not be set, 11 if the write gave
    // another status.
    return s.dos_code() == 29 && s.detail() == path ? 0 : 11;
  });
  EXPECT_EQ(result, 0);
  struct stat st {};
  EXPECT_NE(::lstat(path.c_str(), &st), 0);
  // ENOENT shows that the file is really absent and that lstat did not fail for some other reason.
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace tabscope
