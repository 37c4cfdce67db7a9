/*
 * Feeds hand-built header bytes to the memo header decoder under several dialects, since the same
 * positions mean different things, and in a different byte order, to each.
 */
#include "dbf/memo_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabscope {
namespace {

TEST(MemoHeader, EachDialectReadsItsOwnFigures) {
  std::vector<uint8_t> b(512, 0);
  b[0] = 0x00;  // FoxPro: big-endian 00 00 00 09; dBASE: little-endian 09 00 00 00 below
  b[3] = 0x09;
  b[6] = 0x00;
  b[7] = 0x40;  // FoxPro block size 64
  b[20] = 0x00;
  b[21] = 0x02;  // dBASE IV block size 512
  const auto fox = decode_memo_header(b, Dialect::kVisualFoxPro);
  ASSERT_TRUE(fox);
  EXPECT_EQ(fox->next_block, 9u);
  EXPECT_EQ(fox->block_size, 64u);
  EXPECT_EQ(memo_extension(Dialect::kFoxPro), "FPT");
  EXPECT_EQ(memo_extension(Dialect::kDbase4), "DBT");

  // Bytes 20 and 21 give 256 little-endian, which dBASE III must ignore in favour of its fixed
  // 512.
  std::vector<uint8_t> d(512, 0);
  d[0] = 0x05;
  d[20] = 0x00;
  d[21] = 0x01;  // 256
  EXPECT_EQ(decode_memo_header(d, Dialect::kDbase3)->block_size, 512u);
  EXPECT_EQ(decode_memo_header(d, Dialect::kDbase3)->next_block, 5u);
  EXPECT_EQ(decode_memo_header(d, Dialect::kDbase4)->block_size, 256u);
  d[21] = 0;
  d[4] = 0x00;
  d[5] = 0x04;  // 1024 at byte 4 only
  EXPECT_EQ(decode_memo_header(d, Dialect::kDbase7)->block_size, 1024u);
  d[5] = 0;
  EXPECT_EQ(decode_memo_header(d, Dialect::kDbase7)->block_size, 512u);

  // Each span stops just before the last byte its dialect needs: byte 7, 3 or 21.
  EXPECT_FALSE(decode_memo_header({b.data(), 7}, Dialect::kFoxPro));
  EXPECT_FALSE(decode_memo_header({b.data(), 3}, Dialect::kDbase3));
  EXPECT_FALSE(decode_memo_header({b.data(), 21}, Dialect::kDbase4));
}

}  // namespace
}  // namespace tabscope
