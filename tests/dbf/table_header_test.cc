/*
 * Builds table headers byte by byte in memory and checks what decode_table_header makes of them:
 * dialect, fields, offsets, flags, terminator and length. The header() builder writes descriptors
 * in the 32-byte layout or in dBASE 7's, and the tests hand its bytes to the decoder together with
 * a file size. That size is a separate argument, so a test can claim a file longer than the bytes
 * it passes. Refusals are compared mostly by their reason text, while odd but readable headers
 * must still decode and show the oddity in terminated, length_fits or bytes_after_nul.
 */
#include "dbf/table_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabscope {
namespace {

using Bytes = std::vector<uint8_t>;

// The values of one descriptor, in the order the brace lists below give them. flags and
// displacement reach the bytes only in the 32-byte layout; header() leaves them out when wide is
// set.
struct Field {
  std::string name;
  char type;
  uint8_t length;
  uint8_t decimals = 0;
  uint8_t flags = 0;
  uint32_t displacement = 0;
};

// A header of the 32-byte layout (or dBASE 7's, `wide`) with `fields`, then `end` and
// `backlink` bytes of zeros; `length` 0 sets the header length to what was written.
Bytes header(uint8_t version, const std::vector<Field>& fields, uint8_t end = 0x0D,
             std::size_t backlink = 0, uint16_t length = 0, bool wide = false) {
  // One narrow field gives a header of 32 + 32 + 1 = 65 bytes, and two wide ones give 68 + 2 * 48
  // + 1 = 165. Several expected lengths below rest on these sums.
  const std::size_t prefix = wide ? 68 : 32;
  const std::size_t size = wide ? 48 : 32;
  Bytes b(prefix, 0);
  b[0] = version;
  b[1] = 124;
  b[2] = 5;
  b[3] = 1;
  // The lowest byte of the little-endian record count; the bytes above it stay zero, so the count
  // reads back as 7.
  b[4] = 7;
  b[29] = 0x57;
  for (const Field& f : fields) {
    Bytes d(size, 0);
    // The copy checks no bound, so a name must fit its slot: 11 bytes in the narrow layout, 32 in
    // the wide one. A shorter name is ended by the zeros already in d.
    std::copy(f.name.begin(), f.name.end(), d.begin());
    const std::size_t type_at = wide ? 32 : 11;
    d[type_at] = static_cast<uint8_t>(f.type);
    // In dBASE 7's layout length and decimals follow the type at once, at 33 and 34. In the
    // 32-byte layout the four displacement bytes come between, which puts them at 16 and 17.
    d[type_at + 1 + (wide ? 0 : 4)] = f.length;
    d[type_at + 2 + (wide ? 0 : 4)] = f.decimals;
    if (!wide) {
      for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<uint8_t>(f.displacement >> (8 * i));
      d[18] = f.flags;
    }
    b.insert(b.end(), d.begin(), d.end());
  }
  b.push_back(end);
  b.resize(b.size() + backlink, 0);
  // Taken after the terminator and the backlink bytes are in place, so the default length counts
  // both. It is stored in two bytes, low byte first.
  const std::size_t stored = length != 0 ? length : b.size();
  b[8] = static_cast<uint8_t>(stored);
  b[9] = static_cast<uint8_t>(stored >> 8);
  return b;
}

TEST(TableHeader, EveryVersionByteNamesItsDialect) {
  const struct {
    uint8_t version;
    const char* dialect;
  } cases[] = {{0x02, "FoxBASE"},      {0xFB, "FoxBASE"},       {0x03, "dBASE III"},
               {0x83, "dBASE III"},    {0x04, "dBASE 7"},       {0x8C, "dBASE 7"},
               {0x43, "dBASE IV"},     {0x63, "dBASE IV"},      {0x7B, "dBASE IV"},
               {0x8B, "dBASE IV"},     {0xCB, "dBASE IV"},      {0xF5, "FoxPro"},
               {0xE5, "FoxPro"},       {0x30, "Visual FoxPro"}, {0x31, "Visual FoxPro"},
               {0x32, "Visual FoxPro"}};
  for (const auto& c : cases) {
    const Bytes b = header(c.version, {{"ID", 'N', 4}});
    const Result<TableHeader> d = decode_table_header(b, b.size());
    ASSERT_TRUE(d.is_ok()) << int(c.version) << d.status().reason();
    EXPECT_EQ(dialect_name(d->dialect), c.dialect);
    EXPECT_EQ(d->language_driver, 0x57);
    EXPECT_EQ(d->record_count, 7u);
    EXPECT_TRUE(d->terminated && d->length_fits);
  }
  // Nothing but the version byte is wrong in these headers, so the reason has to name it.
  for (const uint8_t v : {0x00, 0x0D, 0x05, 0x33, 0xFF}) {
    const Bytes b = header(v, {});
    EXPECT_EQ(decode_table_header(b, b.size()).status().reason(), "version byte " + hex_byte(v));
  }
}

TEST(TableHeader, RefusesOnlyWhatHoldsNoHeader) {
  const Bytes good = header(0x30, {{"ID", 'N', 4}});
  EXPECT_EQ(decode_table_header({good.data(), 10}, 10).status().reason(),
            "file of 10 bytes, too short for a header");
  EXPECT_EQ(decode_table_header({good.data(), 1}, 1).status().reason(),
            "file of 1 byte, too short for a header");
  // The stored length of 20 lies well inside the claimed 100 bytes of file; it is refused because
  // it cannot even hold the 32-byte prefix.
  EXPECT_EQ(decode_table_header(header(0x30, {}, 0x0D, 0, 20), 100).status().reason(),
            "header length 20, too short");
  EXPECT_EQ(decode_table_header(good, good.size() - 1).status().reason(),
            "header length 65 past the end of the file (64 bytes)");
  // The file shrank after its size was taken: what was read is judged.
  EXPECT_FALSE(decode_table_header({good.data(), 40}, 1000).is_ok());
  EXPECT_EQ(table_header_size(good, good.size()), 65u);
  // Zero stands for no header: 0Dh is not a known version byte, however sound the stored length
  // is.
  EXPECT_EQ(table_header_size(header(0x0D, {}), 1000), 0u);
}

TEST(TableHeader, FieldsOfEveryTypeWithSizesDecimalsAndOffsets) {
  const Bytes b = header(0x8B, {{"NAME", 'C', 44, 1},
                                {"PRICE", 'F', 10, 3},
                                {"AMOUNT", 'N', 8, 2},
                                {"RATE", 'B', 8, 4},
                                {"COST", 'Y', 8, 4},
                                {"WHEN", 'T', 8, 9},
                                {"COUNT", 'I', 4, 9},
                                {"NOTES", 'M', 10, 0},
                                {"STAMP", '@', 8, 0}});
  const Result<TableHeader> d = decode_table_header(b, b.size());
  ASSERT_TRUE(d.is_ok());
  const std::vector<TableField>& f = d->fields;
  ASSERT_EQ(f.size(), 9u);
  // For a C field the decimals byte is the high byte of the width: 1 * 256 + 44 = 300. The byte is
  // still reported as decimals too.
  EXPECT_EQ(f[0].size, 300);
  EXPECT_EQ(f[0].decimals, 1);
  const int decimals[] = {1, 3, 2, 4, 4, 0, 0, 0, 0};
  // Byte 0 of a record is its deletion mark, so the first field starts at 1. The descriptors store
  // no displacement here, so the offsets must come from adding up the sizes: 1, 301, 311, 319 and
  // so on.
  int64_t offset = 1;
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].decimals, decimals[i]) << i;
    EXPECT_EQ(f[i].offset, offset) << i;
    EXPECT_TRUE(f[i].flags == 0);
    offset += f[i].size;
  }
  EXPECT_EQ(f[8].type, '@');
  EXPECT_TRUE(has_memo_fields(*d));
}

TEST(TableHeader, VisualFoxProKeepsDisplacementsFlagsAndItsBacklinkArea) {
  // The displacements agree with the lengths: 1, then 1 + 4 = 5, then 5 + 10 = 15.
  const Bytes b = header(0x30,
                         {{"ID", 'I', 4, 0, 0x0C, 1},
                          {"NAME", 'C', 10, 0, 0x06, 5},
                          {"_NullFlags", '0', 1, 0, 0x05, 15}},
                         0x0D, 263);
  const Result<TableHeader> d = decode_table_header(b, b.size());
  ASSERT_TRUE(d.is_ok());
  ASSERT_EQ(d->fields.size(), 3u);
  EXPECT_TRUE(d->length_fits);
  EXPECT_EQ(d->fields[1].offset, 5);
  EXPECT_EQ(d->fields[2].stored_name, "_NullFlags");
  // 0Ch contains the 04h bit that reads as binary in 06h and 05h below, but together with 08h it
  // gives autoincrement alone.
  EXPECT_EQ(field_flag_names(d->fields[0].flags), std::vector<std::string_view>{"autoincrement"});
  EXPECT_EQ(field_flag_names(d->fields[1].flags),
            (std::vector<std::string_view>{"nullable", "binary"}));
  EXPECT_EQ(field_flag_names(d->fields[2].flags),
            (std::vector<std::string_view>{"system", "binary"}));
  // B is a double there, not a memo.
  EXPECT_FALSE(is_memo_type(Dialect::kVisualFoxPro, 'B'));
  EXPECT_TRUE(is_memo_type(Dialect::kDbase4, 'B'));
  // Only FoxPro's dialects have the backlink area.
  const Bytes dbase = header(0x03, {{"ID", 'N', 4}}, 0x0D, 263);
  EXPECT_FALSE(decode_table_header(dbase, dbase.size())->length_fits);
}

TEST(TableHeader, DescriptorEndsAndLayouts) {
  // 0Ah ends the descriptors where the header length agrees.
  const Bytes lf = header(0x03, {{"A", 'C', 1}, {"B", 'C', 1}}, 0x0A);
  const Result<TableHeader> d = decode_table_header(lf, lf.size());
  EXPECT_EQ(d->fields.size(), 2u);
  EXPECT_TRUE(d->terminated && d->length_fits);
  // And where the backlink area follows it, in FoxPro's dialects.
  const Bytes lf_fox = header(0x30, {{"A", 'C', 1}}, 0x0A, 263);
  const Result<TableHeader> f = decode_table_header(lf_fox, lf_fox.size());
  EXPECT_TRUE(f->terminated && f->length_fits);
  // No terminator: the header length decides, and says so.
  const Bytes none = header(0x03, {{"A", 'C', 1}}, 0x00);
  EXPECT_FALSE(decode_table_header(none, none.size())->terminated);
  // A header longer than its fields.
  const Bytes padded = header(0x03, {{"A", 'C', 1}}, 0x0D, 5);
  const Result<TableHeader> p = decode_table_header(padded, padded.size());
  EXPECT_TRUE(p->terminated);
  EXPECT_FALSE(p->length_fits);
  // The length the descriptors call for, 32 + 32 + 1, against the 70 bytes stored.
  EXPECT_EQ(p->fitting_length, 65u);
  // dBASE 7: its own layout when the length says so, else the 32-byte one.
  const Bytes seven = header(0x04, {{"A_VERY_LONG_FIELD_NAME_OF_32_BYT", 'C', 20}, {"N", '+', 4}},
                             0x0D, 0, 0, true);
  const Result<TableHeader> s = decode_table_header(seven, seven.size());
  ASSERT_EQ(s->fields.size(), 2u);
  // The name fills all 32 bytes of its slot, so no NUL ends it.
  EXPECT_EQ(s->fields[0].stored_name, "A_VERY_LONG_FIELD_NAME_OF_32_BYT");
  EXPECT_EQ(s->fields[1].type, '+');
  EXPECT_EQ(s->fields[1].offset, 21);
  const Bytes narrow = header(0x04, {{"ID", 'N', 4}});
  EXPECT_EQ(decode_table_header(narrow, narrow.size())->fields[0].stored_name, "ID");
  // Each header of 04h is read in the layout its bytes show: 32-byte descriptors whose
  // 0Dh is the last byte; dBASE 7's, even where its properties end in a 0Dh at a length
  // the 32-byte layout could have; no fields at all in dBASE 7's.
  Bytes props = header(0x04, {{"A_VERY_LONG_FIELD_NAME_OF_32_BYT", 'C', 20}, {"N", '+', 4}}, 0x0D,
                       28, 0, true);
  // The header is now 165 + 28 = 193 bytes, which is also 32 + 5 * 32 + 1, and it ends in 0Dh.
  // Neither the length nor the last byte can tell the two layouts apart, so the decoder has to
  // look further.
  props.back() = 0x0D;
  const struct {
    const char* what;
    Bytes bytes;
    std::vector<std::string> names;
  } layouts[] = {
      {"two 32-byte fields", header(0x04, {{"ID", 'N', 4}, {"NAME", 'C', 10}}), {"ID", "NAME"}},
      {"three 32-byte fields",
       header(0x04, {{"A", 'C', 1}, {"B", 'C', 1}, {"C", 'C', 1}}),
       {"A", "B", "C"}},
      {"dBASE 7 with properties", props, {"A_VERY_LONG_FIELD_NAME_OF_32_BYT", "N"}},
      {"dBASE 7 without fields", header(0x04, {}, 0x0D, 0, 0, true), {}},
  };
  // Too short for dBASE 7's prefix and its 0Dh: the 32-byte layout, unterminated.
  const Bytes short7 = header(0x04, {{"ID", 'N', 4}}, 0x00, 3);
  // 32 + 32 + 1 + 3 bytes, one short of the 69 that dBASE 7's prefix and terminator take.
  ASSERT_EQ(short7.size(), 68u);
  const Result<TableHeader> s7 = decode_table_header(short7, short7.size());
  ASSERT_EQ(s7->fields.size(), 1u);
  EXPECT_EQ(s7->fields[0].stored_name, "ID");
  EXPECT_FALSE(s7->terminated);
  for (const auto& l : layouts) {
    const Result<TableHeader> h = decode_table_header(l.bytes, l.bytes.size());
    ASSERT_TRUE(h.is_ok()) << l.what;
    std::vector<std::string> names;
    for (const TableField& f : h->fields) names.push_back(f.stored_name);
    EXPECT_EQ(names, l.names) << l.what;
    EXPECT_TRUE(h->terminated) << l.what;
    EXPECT_TRUE(h->length_fits) << l.what;
  }
}

TEST(TableHeader, NamesAreTheBytesUpToTheirNul) {
  Bytes b = header(0x03, {{"ELEVENBYTES", 'C', 1}, {"AB", 'C', 1}});
  // 32 + 32 is the start of the second descriptor; byte 5 lies past the NUL at 2 but still inside
  // the 11 bytes of the name.
  b[32 + 32 + 5] = 'X';  // after the NUL that ends "AB"
  const Result<TableHeader> d = decode_table_header(b, b.size());
  EXPECT_EQ(d->fields[0].stored_name, "ELEVENBYTES");
  // A name of exactly 11 bytes has no NUL, so nothing can come after one.
  EXPECT_FALSE(d->fields[0].bytes_after_nul);
  EXPECT_EQ(d->fields[1].stored_name, "AB");
  EXPECT_TRUE(d->fields[1].bytes_after_nul);
  const Bytes clean = header(0x03, {{"AB", 'C', 1}});
  EXPECT_FALSE(decode_table_header(clean, clean.size())->fields[0].bytes_after_nul);
}

}  // namespace
}  // namespace tabscope
