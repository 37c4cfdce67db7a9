/*
 * Writes plain bytes to a temporary file, drains a RecordStream over it until next() returns an
 * empty block, and compares the joined bytes, the record count and the short-file flag with each
 * expectation. Both tests go through stream_all, where a record is simply a run of stride bytes
 * counted from offset first, so the contents need no real table header.
 */
#include "dbf/record_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/posix_file.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

// The records a stream hands out, all blocks joined, and how it ended.
struct Streamed {
  std::string bytes;
  uint64_t records;
  bool short_file;
};

Streamed stream_all(const std::string& contents, uint64_t first, std::size_t stride,
                    uint64_t count) {
  test::TempDir dir;
  const std::string path = dir.file("T.DBF");
  test::write_bytes(path, std::vector<uint8_t>(contents.begin(), contents.end()));
  Result<OpenFile> file = open_regular_file(path);
  RecordStream stream(file->fd.get(), contents.size(), first, stride, count);
  Streamed out{"", 0, false};
  for (auto block = stream.next(); !block.empty(); block = stream.next()) {
    // Blocks break between records, so a caller never has to carry part of a record over to the
    // next block.
    EXPECT_EQ(block.size() % stride, 0u);
    out.bytes.append(block.begin(), block.end());
  }
  // Running out of file is no read error: error() stays 0 even when short_file() is true.
  EXPECT_EQ(stream.error(), 0);
  out.records = stream.records_read();
  out.short_file = stream.short_file();
  return out;
}

TEST(RecordStream, ReadsTheCountedRecordsAndNoMore) {
  struct Case {
    std::string file;
    std::size_t stride;
    uint64_t count;
    std::string records;
    bool short_file;
  };
  const Case cases[] = {
      {"HH aa bb cc\x1a", 3, 3, " aa bb cc", false},
      {"HH aa bb cc dd", 3, 2, " aa bb", false},  // longer than the count: not read past it
      {"HH aa bb c", 3, 3, " aa bb", true},       // shorter: the whole records, then short
      {"HH", 3, 5, "", true},
      {"HH aa", 3, 0, "", false},
  };
  for (const Case& c : cases) {
    // Records start at offset 2, after "HH". In the third case 8 bytes follow, two whole records
    // of 3 and 2 odd bytes, so 6 bytes come out.
    const Streamed s = stream_all(c.file, 2, c.stride, c.count);
    EXPECT_EQ(s.bytes, c.records) << c.file;
    EXPECT_EQ(s.short_file, c.short_file) << c.file;
    EXPECT_EQ(s.records, c.records.size() / c.stride) << c.file;
  }
}

TEST(RecordStream, LargeTablesComeInManyBlocks) {
  const std::string records(3 * 1000 * 1000, 'r');
  const Streamed s = stream_all("H" + records, 1, 3, 1000 * 1000);
  EXPECT_EQ(s.records, 1000u * 1000u);
  EXPECT_EQ(s.bytes.size(), records.size());
  EXPECT_FALSE(s.short_file);
}

}  // namespace
}  // namespace tabscope
