/*
 * Checks the encoder of test tables and memo files against byte layouts worked out by hand, then
 * against an outside reader. The first tests encode in memory and compare sizes and chosen offsets
 * for several dialects and memo kinds. The last one writes tables with their memos to a temporary
 * directory, runs a Python script over them and compares what it prints. Memo cells in those
 * tables hold the block numbers that memo_blocks gives, so table and memo file must be built from
 * the same MemoSpec.
 */
#include "support/dialect_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/dbf_fixture.h"

namespace tabscope::test {
namespace {

// A run of bytes expected from one offset on; the bytes between spots are not looked at.
struct Spot {
  std::size_t at;
  std::vector<uint8_t> bytes;
};

struct LayoutCase {
  const char* what;
  DialectTable table;
  std::size_t file_size;
  std::vector<Spot> spots;
};

// Gives EEh past the end, a value no spot expects, so a table that comes out too short fails its
// comparisons and is not read out of bounds.
uint8_t at(const std::vector<uint8_t>& b, std::size_t i) {
  return i < b.size() ? b[i] : 0xEE;
}

// Each layout and oddity where its bytes lie, worked out by hand from the formats.
TEST(DialectTable, LaysOutEachDialectsHeader) {
  // Figures are low byte first: a record of 301 bytes is 2Dh 01h. The FoxPro header is 32 + 96 + 1
  // + 263 = 392 bytes, or 88h 01h, and its displacements start at 1, after the deletion flag: 1, 1
  // + 4 = 5, 5 + 8 = 13. The dBASE 7 header is 68 + 96 + 1 = 165. In the last case the stated
  // figures go into the header as given and do not change the layout: three records of 9 bytes
  // still follow, less the 5 bytes cut.
  const std::vector<LayoutCase> cases = {
      {"dBASE III, a C field of 300 bytes",
       {.version = 0x03, .language_driver = 0x57, .fields = {{"NOTES", 'C', 300}}, .records = 2},
       32 + 32 + 1 + 2 * 301 + 1,
       {{0, {0x03, 124, 1, 31, 2, 0, 0, 0, 65, 0, 0x2D, 0x01}},
        {29, {0x57}},
        {32, {'N', 'O', 'T', 'E', 'S', 0, 0, 0, 0, 0, 0, 'C'}},
        {48, {0x2C, 0x01}},
        {64, {0x0D, ' ', 'R', '1', ' '}},
        {65 + 602, {0x1A}}}},
      {"Visual FoxPro: displacements, flags, the backlink area",
       {.version = 0x30,
        .layout = DbfLayout::kBacklink,
        .fields = {{"ID", 'I', 4, 0, kVfpAutoincrement},
                   {"PRICE", 'Y', 8, 4, kVfpFlagNullable},
                   {"_NullFlags", '0', 1, 0, kVfpFlagSystem | kVfpFlagBinary}},
        .records = 1},
       32 + 3 * 32 + 1 + 263 + 14 + 1,
       {{8, {0x88, 0x01, 14, 0}},
        {32 + 11, {'I', 1, 0, 0, 0, 4, 0, 0x0C}},
        {64 + 11, {'Y', 5, 0, 0, 0, 8, 4, 0x02}},
        {96 + 11, {'0', 13, 0, 0, 0, 1, 0, 0x05}},
        {128, {0x0D, 0, 0}},
        {128 + 263, {0x00, ' ', 0, 0, 0, 0}}}},
      {"dBASE 7: 68-byte prefix, 48-byte descriptors",
       {.version = 0x04,
        .layout = DbfLayout::kDbase7,
        .language_driver = 0x1B,
        .fields = {{"A_LONG_NAME_OF_TWENTY", '@', 8}, {"N", 'N', 10, 3}}},
       68 + 2 * 48 + 1 + 1,
       {{0, {0x04}},
        {8, {165, 0, 19, 0}},
        {29, {0x1B}},
        {68, {'A', '_', 'L'}},
        {68 + 20, {'Y', 0}},
        {68 + 32, {'@', 8, 0}},
        {116 + 32, {'N', 10, 3}},
        {164, {0x0D, 0x1A}}}},
      {"a 0Ah terminator, a name with bytes after its NUL",
       {.fields = {{"AB", 'N', 5, 5, 0, {}, "XY"}}, .terminator = uint8_t{0x0A}},
       32 + 32 + 1 + 1,
       {{32, {'A', 'B', 0, 'X', 'Y', 0}}, {48, {5, 5}}, {64, {0x0A, 0x1A}}}},
      {"no terminator, wrong figures, padding, cut short",
       {.fields = {{"D", 'D', 8}},
        .records = 3,
        .record_count = 100,
        .header_length = 99,
        .record_length = 7,
        .terminator = std::nullopt,
        .header_padding = 2,
        .end_marker = false,
        .cut = 5},
       32 + 32 + 2 + 3 * 9 - 5,
       {{4, {100, 0, 0, 0, 99, 0, 7, 0}}, {64, {0, 0, ' ', '2', '0'}}}},
  };
  for (const LayoutCase& c : cases) {
    const std::vector<uint8_t> b = encode_table(c.table);
    // A wrong size does not stop the case, so the spots are still compared and show where the
    // layout went astray.
    EXPECT_EQ(b.size(), c.file_size) << c.what;
    for (const Spot& s : c.spots) {
      for (std::size_t i = 0; i < s.bytes.size(); ++i) {
        EXPECT_EQ(at(b, s.at + i), s.bytes[i]) << c.what << ", byte " << s.at + i;
      }
    }
  }
}

TEST(DialectTable, MemoHeadersOfEachKind) {
  const MemoSpec dbase3{.kind = MemoKind::kDbase3, .memos = {"one", std::string(600, 'x')}};
  const MemoSpec dbase4{.kind = MemoKind::kDbase4, .block_size = 1024, .memos = {"one"}};
  const MemoSpec fox{.kind = MemoKind::kFoxPro, .block_size = 64, .memos = {"one", "two"}};
  // No memos: the file is a header alone, with a stated next block and its last 10 bytes cut off.
  const MemoSpec short_fox{
      .kind = MemoKind::kFoxPro, .block_size = 64, .next_block = 40, .cut = 10};

  const std::vector<uint8_t> d3 = encode_memo(dbase3);
  EXPECT_EQ(d3.size(), 4u * 512);
  // The 600 bytes and their end mark need two blocks, 2 and 3, so the file has four blocks and the
  // next free one is 4.
  EXPECT_EQ(memo_blocks(dbase3), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(std::vector<uint8_t>(d3.begin(), d3.begin() + 4), (std::vector<uint8_t>{4, 0, 0, 0}));
  EXPECT_EQ(d3[16], 0x03);
  EXPECT_EQ(d3[512 + 3], 0x1A);

  const std::vector<uint8_t> d4 = encode_memo(dbase4);
  EXPECT_EQ(d4.size(), 2u * 1024);
  // Next free block 2, then the block size 1024 as a 32-bit number, both low byte first. The size
  // stands again at offset 20 as a 16-bit number.
  EXPECT_EQ(std::vector<uint8_t>(d4.begin(), d4.begin() + 8),
            (std::vector<uint8_t>{2, 0, 0, 0, 0, 4, 0, 0}));
  EXPECT_EQ(d4[20], 0x00);
  EXPECT_EQ(d4[21], 0x04);
  EXPECT_EQ(std::vector<uint8_t>(d4.begin() + 1024, d4.begin() + 1032),
            (std::vector<uint8_t>{0xFF, 0xFF, 0x08, 0x00, 11, 0, 0, 0}));  // 3 + its 8-byte header

  const std::vector<uint8_t> fpt = encode_memo(fox);
  // The header takes 512 bytes, which is 8 blocks of 64, so the first memo is at block 8. Each
  // memo, 8 bytes of header and 3 of text, fits in one block.
  EXPECT_EQ(memo_blocks(fox), (std::vector<uint32_t>{8, 9}));
  EXPECT_EQ(fpt.size(), 10u * 64);
  // FoxPro's numbers are high byte first: next free block 10 and block size 64.
  EXPECT_EQ(std::vector<uint8_t>(fpt.begin(), fpt.begin() + 8),
            (std::vector<uint8_t>{0, 0, 0, 10, 0, 0, 0, 64}));
  // The first memo is at 8 * 64 = 512. Its length, 3, is the text's alone, while dBASE IV also
  // counts the 8-byte header.
  EXPECT_EQ(std::vector<uint8_t>(fpt.begin() + 512, fpt.begin() + 520),
            (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 3}));

  const std::vector<uint8_t> cut = encode_memo(short_fox);
  EXPECT_EQ(cut.size(), 512u - 10);
  // The stated 40 wins over the block that would follow the header; high byte first, it lies in
  // the fourth byte.
  EXPECT_EQ(cut[3], 40);

  // The width of the cell picks the form: 10 bytes hold the block number as text, set to the
  // right, and 4 bytes hold it in binary, low byte first, 513 being 0201h.
  EXPECT_EQ(memo_cell(513, 10), "       513");
  // The length is given because the string would otherwise end at the first NUL.
  EXPECT_EQ(memo_cell(513, 4), std::string("\x01\x02\0\0", 4));
}

TEST(DialectTable, FilesBesideTheTableTakeTheCaseOfItsExtension) {
  EXPECT_EQ(memo_name("fox.dbf", MemoKind::kFoxPro), "fox.fpt");
  EXPECT_EQ(memo_name("FOX.DBF", MemoKind::kDbase4), "FOX.DBT");
  // A table without memos has no memo file, and so no name for one.
  EXPECT_EQ(memo_name("FOX.DBF", MemoKind::kNone), "");
  EXPECT_EQ(sibling_name("roads.dbf", "CPG"), "roads.cpg");
  // Only the last extension is replaced, and one in mixed case counts as upper case.
  EXPECT_EQ(sibling_name("A.B.Dbf", "CPG"), "A.B.CPG");
}

// dbfread, an outside reader, reads the tables of the 32-byte layouts with their memos.
TEST(DialectTable, DbfreadReadsTheTablesAndTheirMemos) {
  TempDir dir;
  struct Table {
    const char* name;
    DialectTable table;
    MemoSpec memo;
  };
  const MemoSpec d3{.kind = MemoKind::kDbase3, .memos = {"first memo", "second"}};
  const MemoSpec d4{.kind = MemoKind::kDbase4, .memos = {"first memo", "second"}};
  const MemoSpec fpt{
      .kind = MemoKind::kFoxPro, .block_size = 64, .memos = {"first memo", "second"}};
  // Makes the two rows of a table, each with a key and the cell that points at its memo. The spec
  // must hold at least two memos, and size must be the width of the NOTE field.
  const auto cells = [](const MemoSpec& m, uint16_t size) {
    const std::vector<uint32_t> blocks = memo_blocks(m);
    return std::vector<std::vector<std::string>>{{"A", memo_cell(blocks[0], size)},
                                                 {"B", memo_cell(blocks[1], size)}};
  };
  const std::vector<Table> tables = {
      {"D3.DBF",
       {.version = 0x83,
        .fields = {{"KEY", 'C', 3}, {"NOTE", 'M', 10}},
        .records = 2,
        .cells = cells(d3, 10)},
       d3},
      {"D4.DBF",
       {.version = 0x8B,
        .fields = {{"KEY", 'C', 3}, {"NOTE", 'M', 10}},
        .records = 2,
        .cells = cells(d4, 10)},
       d4},
      {"VFP.DBF",
       {.version = 0x30,
        .layout = DbfLayout::kBacklink,
        .language_driver = 0x03,
        .fields = {{"KEY", 'C', 3}, {"NOTE", 'M', 4}},
        .records = 2,
        .cells = cells(fpt, 4)},
       fpt},
  };
  for (const Table& t : tables) write_dialect_table(dir.path(), t.name, t.table, t.memo);

  // dbfread takes a dBASE IV memo's length for the text's alone and so reads the 8 bytes
  // after it too (here the block's NUL padding), which rstrip takes off again.
  const std::string script =
      "import sys, dbfread\n"
      "for name in sys.argv[1:]:\n"
      "  t = dbfread.DBF(name)\n"
      "  print(name, hex(t.header.dbversion), t.header.headerlen, ' '.join('%s:%s:%d' % "
      "(f.name, f.type, f.length) for f in t.fields),"
      " '|'.join('%s=%s' % (r['KEY'], r['NOTE'].rstrip('\\0')) for r in t))\n";
  write_bytes(dir.file("read.py"), std::vector<uint8_t>(script.begin(), script.end()));
  // Running inside the directory lets the script print bare file names, as expected below.
  // Python's errors are joined to the output, so a missing interpreter or dbfread module fails the
  // test with its message shown.
  const std::string command =
      "cd " + dir.path() + " && /usr/bin/python3 read.py D3.DBF D4.DBF VFP.DBF 2>&1";
  const ShellRun run = run_shell(command);
  EXPECT_EQ(run.status, 0) << run.out;
  // The header lengths are 32 + 2 * 32 + 1 = 97, and 97 + 263 = 360 for the table with the
  // backlink area.
  EXPECT_EQ(run.out,
            "D3.DBF 0x83 97 KEY:C:3 NOTE:M:10 A=first memo|B=second\n"
            "D4.DBF 0x8b 97 KEY:C:3 NOTE:M:10 A=first memo|B=second\n"
            "VFP.DBF 0x30 360 KEY:C:3 NOTE:M:4 A=first memo|B=second\n");
}

}  // namespace
}  // namespace tabscope::test
