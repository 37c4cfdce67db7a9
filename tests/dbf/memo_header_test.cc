/*
 * Builds memo file headers byte by byte and checks the block size and next block that
 * decode_memo_header takes from them. The dialect decides where the figures lie and in which byte
 * order, so a case sets the bytes that matter, leaves the rest 0 and names the dialect to read
 * them by. Buffers one byte too short must give no header. A last test ties dialects to the
 * extension of their memo files.
 */
#include "dbf/memo_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tabscope {
namespace {

struct MemoCase {
  const char* what;
  Dialect dialect;
  // This is the length of the buffer decoded: FoxPro needs 8 bytes, dBASE III 4 and dBASE IV 22.
  std::size_t size;                                 // the bytes there are of the file
  std::vector<std::pair<std::size_t, uint8_t>> at;  // the bytes that are not 0
  std::optional<MemoHeader> want;
};

// Each dialect's figures in its own byte order, the defaults, and the fewest bytes that
// hold a header (one less is none).
TEST(MemoHeader, EachDialectReadsItsOwnFigures) {
  // FoxPro reads bytes 6 and 7 high byte first, so 01 02 is 258. dBASE IV reads bytes 20 and 21
  // low byte first: 40 02 is 0x0240, or 576. dBASE 7 takes 32 bits from byte 4, so a 1 in byte 6
  // is 65536.
  const MemoCase cases[] = {
      {"FoxPro: big-endian next block and block size",
       Dialect::kVisualFoxPro,
       512,
       {{0, 0x01}, {1, 0x02}, {2, 0x03}, {3, 0x04}, {6, 0x00}, {7, 0x40}},
       MemoHeader{64, 0x01020304}},
      {"FoxPro: block size 02 00 is 512",
       Dialect::kFoxPro,
       512,
       {{3, 9}, {6, 0x02}},
       MemoHeader{512, 9}},
      {"FoxPro: block size 01 02 is 258",
       Dialect::kFoxPro,
       512,
       {{6, 0x01}, {7, 0x02}},
       MemoHeader{258, 0}},
      {"FoxPro: block size 0 counts as 512", Dialect::kFoxPro, 512, {{3, 2}}, MemoHeader{512, 2}},
      {"FoxPro: 8 bytes hold it", Dialect::kFoxPro, 8, {{3, 5}, {7, 0x20}}, MemoHeader{32, 5}},
      {"FoxPro: 7 bytes do not", Dialect::kFoxPro, 7, {{3, 5}}, std::nullopt},
      {"dBASE III: little-endian next block, blocks of 512 whatever is stored",
       Dialect::kDbase3,
       512,
       {{0, 0x04}, {1, 0x03}, {2, 0x02}, {3, 0x01}, {21, 0x01}},
       MemoHeader{512, 0x01020304}},
      {"dBASE III: 4 bytes hold it", Dialect::kDbase3, 4, {{0, 7}}, MemoHeader{512, 7}},
      {"dBASE III: 3 bytes do not", Dialect::kDbase3, 3, {{0, 7}}, std::nullopt},
      {"dBASE IV: block size at byte 20",
       Dialect::kDbase4,
       512,
       {{0, 5}, {20, 0x00}, {21, 0x01}},
       MemoHeader{256, 5}},
      {"dBASE IV: both bytes of the block size count",
       Dialect::kDbase4,
       512,
       {{20, 0x40}, {21, 0x02}},
       MemoHeader{576, 0}},
      {"dBASE IV: byte 20 wins over byte 4",
       Dialect::kDbase4,
       512,
       {{4, 0x00}, {5, 0x04}, {21, 0x01}},
       MemoHeader{256, 0}},
      {"dBASE 7: only byte 4's 32 bits",
       Dialect::kDbase7,
       512,
       {{0, 1}, {5, 0x04}},
       MemoHeader{1024, 1}},
      {"dBASE 7: byte 4's high half counts",
       Dialect::kDbase7,
       512,
       {{6, 0x01}},
       MemoHeader{65536, 0}},
      {"dBASE 7: none stored counts as 512", Dialect::kDbase7, 512, {{0, 3}}, MemoHeader{512, 3}},
      {"dBASE IV: 22 bytes hold it",
       Dialect::kDbase4,
       22,
       {{0, 2}, {21, 0x02}},
       MemoHeader{512, 2}},
      {"dBASE IV: 21 bytes do not", Dialect::kDbase4, 21, {{0, 2}}, std::nullopt},
  };
  for (const MemoCase& c : cases) {
    std::vector<uint8_t> bytes(c.size, 0);
    // at() throws when a case names a byte beyond its size, instead of writing past the buffer.
    for (const auto& [at, value] : c.at) bytes.at(at) = value;
    const std::optional<MemoHeader> got = decode_memo_header(bytes, c.dialect);
    // This must end the test on a mismatch, because want is dereferenced below after a look at got
    // alone.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->block_size, c.want->block_size) << c.what;
    EXPECT_EQ(got->next_block, c.want->next_block) << c.what;
  }
}

TEST(MemoHeader, FoxProKeepsItsMemosInAnFptFile) {
  for (const Dialect d : {Dialect::kFoxPro, Dialect::kVisualFoxPro}) {
    EXPECT_EQ(memo_extension(d), "FPT");
  }
  // FoxBase belongs here despite its name: its memos are in a DBT file.
  for (const Dialect d :
       {Dialect::kFoxBase, Dialect::kDbase3, Dialect::kDbase4, Dialect::kDbase7}) {
    EXPECT_EQ(memo_extension(d), "DBT");
  }
}

}  // namespace
}  // namespace tabscope
