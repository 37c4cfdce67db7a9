#include "dbf/window_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/posix_file.h"
#include "support/dbf_fixture.h"
#include "support/read_count.h"

namespace tabscope {
namespace {

// Every read through the window gives what the file holds there, short at its end, and
// reads near one another cost one read of the file.
TEST(WindowBytes, ReadsWhatTheFileHoldsAWindowAtATime) {
  test::TempDir dir;
  std::vector<uint8_t> bytes(20000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  const std::string path = dir.file("M.DBT");
  test::write_bytes(path, bytes);
  const Result<OpenFile> file = open_regular_file(path);
  ASSERT_TRUE(file.is_ok());
  const WindowBytes source(file->fd.get(), bytes.size(), 8192);
  struct Case {
    uint64_t at;
    std::size_t size;
    std::size_t got;
  };
  for (const Case& c : std::vector<Case>{{0, 512, 512},
                                         {512, 512, 512},
                                         {8000, 300, 300},  // past the window: it moves
                                         {100, 10, 10},     // back before it
                                         {19990, 100, 10},  // short at the end
                                         {20000, 10, 0},
                                         {30000, 10, 0},
                                         {3, 6000, 6000}}) {  // longer than half: direct
    std::vector<uint8_t> buffer(c.size);
    const ssize_t got = source.read(c.at, buffer);
    ASSERT_EQ(got, static_cast<ssize_t>(c.got)) << c.at;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, bytes.begin() + c.at)) << c.at;
  }
}

// The read calls of the file that `body` makes.
template <typename Body>
uint64_t reads_of(Body body) {
  const std::optional<test::ReadCount> before = test::reads_so_far();
  body();
  const std::optional<test::ReadCount> after = test::reads_so_far();
  return before && after ? test::read_between(*before, *after).second : 0;
}

TEST(WindowBytes, ReadsNearOneAnotherShareOneReadOfTheFile) {
  if (!test::reads_so_far()) GTEST_SKIP() << "the kernel counts no reads here";
  test::TempDir dir;
  const std::string path = dir.file("M.DBT");
  test::write_bytes(path, std::vector<uint8_t>(1 << 16, 'x'));
  const Result<OpenFile> file = open_regular_file(path);
  ASSERT_TRUE(file.is_ok());
  const WindowBytes source(file->fd.get(), 1 << 16);
  std::vector<uint8_t> buffer(512);
  EXPECT_EQ(reads_of([&] {
              for (uint64_t at = 0; at + 512 <= (1 << 15); at += 512) source.read(at, buffer);
            }),
            1u);
  // A file smaller than the window is read once (and once more to find its end), reads
  // that run past its end too.
  const std::string small = dir.file("S.DBT");
  test::write_bytes(small, std::vector<uint8_t>(9000, 'y'));
  const Result<OpenFile> small_file = open_regular_file(small);
  ASSERT_TRUE(small_file.is_ok());
  const WindowBytes small_source(small_file->fd.get(), 9000);
  std::vector<uint8_t> piece(4096);
  EXPECT_EQ(reads_of([&] {
              for (uint64_t at = 0; at < 9000; at += 512) {
                EXPECT_EQ(small_source.read(at, piece),
                          static_cast<ssize_t>(std::min<uint64_t>(4096, 9000 - at)));
              }
            }),
            2u);
}

}  // namespace
}  // namespace tabscope
