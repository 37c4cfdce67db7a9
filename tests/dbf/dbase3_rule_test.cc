/*
 * Builds small table images in memory, plain or odd in chosen ways, and checks which headers the
 * decoder takes and which it refuses. Field lists and oddities go through odd_dbf into bytes, and
 * screens_view turns those into a fault, a reason text and the decoded fields. The long list from
 * header_cases is run by a single test; the later tests look at the reason texts, the stored names
 * and date, the two sizes a header must fit, and the widths that add up to a record.
 */
#include "dbf/dbase3_rule.h"

#include <gtest/gtest.h>

#include <functional>

#include "dbf/dbf_writer.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::DbfOddities;
using test::HeaderFault;
using test::odd_dbf;
using test::screens_view;
using test::ScreensView;

using Bytes = std::vector<uint8_t>;

const std::vector<DbfField> kTwoFields = {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 8, 2}};

// The image has no records, so with the default fields it is hardly more than its header: 32 + 2 *
// 32 + 1 = 97 bytes.
Bytes table(const DbfOddities& odd = {}, const std::vector<DbfField>& fields = kTwoFields) {
  return odd_dbf(fields, {}, odd);
}

DbfOddities with_version(uint8_t v) {
  DbfOddities odd;
  odd.version = v;
  return odd;
}

// The name's length is passed apart from the name so that a name can be empty or fill all of bytes
// 0 to 10 with no NUL before the type at byte 11. A longer name would be overwritten by the type.
std::array<uint8_t, kDbfDescriptorSize> raw(const char* name, std::size_t name_len, char type) {
  std::array<uint8_t, kDbfDescriptorSize> d{};
  std::copy_n(name, name_len, d.begin());
  d[11] = static_cast<uint8_t>(type);
  d[16] = 5;
  return d;
}

// The bad field comes second, so a refusal shows that the decoder looks past the first descriptor.
Bytes with_type(char type) {
  DbfOddities odd;
  odd.raw_descriptors = {raw("OK", 2, 'C'), raw("BAD", 3, type)};
  return table(odd);
}

struct HeaderCase {
  std::string name;
  Bytes bytes;
  HeaderFault fault;
  std::vector<std::string> field_names = {};  // checked when fault is kNone
  // Runs only for a header that is accepted. With a check set and field_names left empty, the
  // names are not compared at all.
  std::function<void(const ScreensView&)> check = nullptr;
};

std::vector<HeaderCase> header_cases() {
  std::vector<HeaderCase> cases;
  const Bytes good = table();
  // Stops one byte short of the prefix, so each of these files, the empty one included, lacks part
  // of it.
  for (std::size_t n = 0; n < kDbfPrefixSize; ++n) {
    cases.push_back({"first " + std::to_string(n) + " bytes", Bytes(good.begin(), good.begin() + n),
                     HeaderFault::kNotDbase});
  }
  cases.push_back(
      {"plain table", good, HeaderFault::kNone, {"NAME", "PRICE"}, [](const ScreensView& h) {
         EXPECT_EQ(h.header_length, 32 + 2 * 32 + 1);
         // The leading 1 is the deletion flag that stands before the fields of each record.
         EXPECT_EQ(h.record_length, 1 + 10 + 8);
         EXPECT_EQ(h.fields[1], (DbfField{"PRICE", 'N', 8, 2}));
       }});
  // The number in the case name is decimal: 0x8B shows up in a failure as version 139.
  for (uint8_t v : {0x00, 0x02, 0x04, 0x30, 0x8B, 0xF5, 0x13}) {
    cases.push_back(
        {"version " + std::to_string(v), table(with_version(v)), HeaderFault::kNotDbase});
  }
  cases.push_back(
      {"version 83h", table(with_version(0x83)), HeaderFault::kNone, {"NAME", "PRICE"}});

  // 32 is the edge: it leaves no byte after the prefix and is refused, while 33 is accepted
  // further down.
  for (uint16_t len : {0, 1, 32}) {
    DbfOddities odd;
    odd.header_length = len;
    cases.push_back({"header length " + std::to_string(len), table(odd), HeaderFault::kNotDbase});
  }
  {
    DbfOddities odd;
    // One byte more than the file holds is enough for a refusal; a header that ends exactly with
    // the file is taken in the next case.
    odd.header_length = static_cast<uint16_t>(good.size() + 1);
    cases.push_back({"header length past the end", table(odd), HeaderFault::kNotDbase});
  }
  {
    DbfOddities odd;
    odd.terminator = std::nullopt;
    // Without the end marker nothing follows the last descriptor, so the decoder has to stop at
    // the header length and not look for a terminator beyond it.
    odd.end_marker = false;
    cases.push_back({"no terminator, header ends with the file",
                     table(odd),
                     HeaderFault::kNone,
                     {"NAME", "PRICE"}});
  }
  {
    DbfOddities odd;
    odd.terminator = 0x0A;
    cases.push_back({"0Ah terminator", table(odd), HeaderFault::kNone, {"NAME", "PRICE"}});
  }
  {
    // The second descriptor does not fit before the header end: the length decides.
    DbfOddities odd;
    // 80 bytes hold the prefix, the whole of NAME and half of PRICE.
    odd.header_length = 32 + 32 + 16;
    cases.push_back({"header cuts a descriptor", table(odd), HeaderFault::kNone, {"NAME"}});
  }
  {
    DbfOddities odd;
    // The smallest length accepted. The descriptors are still in the file but lie past the
    // header's end, so the field list must come out empty.
    odd.header_length = 33;
    cases.push_back({"header of no descriptor", table(odd), HeaderFault::kNone, {}});
  }
  {
    // A bad descriptor after the terminator is not a descriptor.
    Bytes b = table();
    // 32 bytes of F would read as a descriptor of type F, which is refused, so the case passes
    // only if decoding stops at the terminator.
    b.insert(b.begin() + 32 + 64 + 1, 32, 'F');
    // The new length is 129 and still fits the low byte; the high byte at offset 9 is already 0.
    b[8] = static_cast<uint8_t>(32 + 64 + 1 + 32);
    cases.push_back({"bytes after the terminator", b, HeaderFault::kNone, {"NAME", "PRICE"}});
  }
  {
    DbfOddities odd;
    // The first name has no NUL and is cut to 10 characters. Only ASCII letters are made upper
    // case: DFh and 81h come out unchanged, and an empty name is no fault.
    odd.raw_descriptors = {raw("ABCDEFGHIJK", 11, 'C'), raw("lower_1", 7, 'N'),
                           raw("stra\xDF\x81x", 7, 'D'), raw("", 0, 'L')};
    cases.push_back(
        {"names", table(odd), HeaderFault::kNone, {"ABCDEFGHIJ", "LOWER_1", "STRA\xDF\x81X", ""}});
  }
  // The lower-case c is refused although names may be lower case: the type byte is not folded.
  for (char type : {'F', 'B', 'I', '0', 'c', '\0', ' '}) {
    cases.push_back({std::string("type ") + type, with_type(type), HeaderFault::kFieldType});
  }
  cases.push_back({"C length 0",
                   table({}, {{"EMPTY", 'C', 0, 0}}),
                   HeaderFault::kNone,
                   {"EMPTY"},
                   [](const ScreensView& h) { EXPECT_EQ(h.fields[0].length, 0); }});
  {
    DbfOddities odd;
    // The file has no records at all, so this also shows that the count is not held against the
    // file's size.
    odd.record_count = 0xFFFFFFFFu;
    cases.push_back({"count FFFFFFFFh",
                     table(odd),
                     HeaderFault::kNone,
                     {"NAME", "PRICE"},
                     [](const ScreensView& h) { EXPECT_EQ(h.record_count, 0xFFFFFFFFu); }});
  }
  {
    std::vector<DbfField> many;
    // The most descriptors a 16-bit header length allows: 2046 give 32 + 65472 + 1 = 65505, and
    // one more would give 65537, past 65535.
    for (int i = 0; i < 2046; ++i) many.push_back({"F" + std::to_string(i), 'L', 1, 0});
    cases.push_back(
        {"2046 descriptors", table({}, many), HeaderFault::kNone, {}, [](const ScreensView& h) {
           // An ASSERT leaves the lambda at once, so back() is not reached when the list is empty.
           ASSERT_EQ(h.fields.size(), 2046u);
           EXPECT_EQ(h.fields.back().name, "F2045");
           EXPECT_EQ(h.header_length, 32 + 2046 * 32 + 1);
         }});
  }
  return cases;
}

TEST(Dbase3Rule, DecodesOrRefuses) {
  for (const HeaderCase& c : header_cases()) {
    SCOPED_TRACE(c.name);
    // An exactly sized copy, so that a read past the end shows under the sanitizers.
    const auto heap = std::make_unique<uint8_t[]>(c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), heap.get());
    // The bytes at hand and the file size are separate arguments; here they agree, and
    // HeaderMustFitTheFileAsWellAsTheBytes sets them apart.
    const ScreensView d = screens_view({heap.get(), c.bytes.size()}, c.bytes.size());
    EXPECT_EQ(d.fault, c.fault);
    if (c.fault != HeaderFault::kNone) continue;
    std::vector<std::string> names;
    for (const DbfField& f : d.fields) names.push_back(f.name);
    // Skips the names only where a case brings a check and no names, as the one with 2046 fields
    // does. An empty list without a check is still compared, so a header of no descriptor must
    // yield no field.
    if (!c.check || !c.field_names.empty()) {
      EXPECT_EQ(names, c.field_names);
    }
    if (c.check) c.check(d);
  }
}

TEST(Dbase3Rule, RefusalsSayWhy) {
  const Bytes good = table();
  DbfOddities short_length;
  short_length.header_length = 32;
  DbfOddities long_length;
  long_length.header_length = 500;
  DbfOddities third_bad;
  // Fields are counted from 1 in the reason, and the name is given as decoded, so the stored price
  // reads PRICE.
  third_bad.raw_descriptors = {raw("OK", 2, 'C'), raw("AMOUNT", 6, 'N'), raw("price", 5, 'F')};
  DbfOddities unnamed_bad;
  // With no name to show, the reason goes straight from the number to the type, and a NUL type is
  // given in hex.
  unnamed_bad.raw_descriptors = {raw("", 0, '\0')};
  DbfOddities glyph_name;
  // The reason shows name bytes as glyphs, 81h as U+00FC and the control byte 01h as U+263A. A
  // space as type is given in hex too, as 20h.
  glyph_name.raw_descriptors = {raw("\x81\x01x", 3, ' ')};
  const struct {
    const char* name;
    Bytes bytes;
    std::string reason;
  } cases[] = {
      {"empty file", {}, "file of 0 bytes, too short for a header"},
      {"31 bytes", Bytes(good.begin(), good.begin() + 31),
       "file of 31 bytes, too short for a header"},
      {"FoxPro", table(with_version(0x30)), "version byte 30h"},
      {"dBASE IV memo", table(with_version(0x8B)), "version byte 8Bh"},
      {"zero", table(with_version(0x00)), "version byte 00h"},
      {"header length 32", table(short_length), "header length 32, too short"},
      {"header past the end", table(long_length),
       "header length 500 past the end of the file (" + std::to_string(good.size()) + " bytes)"},
      {"third field", table(third_bad), "field 3 PRICE has type F"},
      {"no name, NUL type", table(unnamed_bad), "field 1 has type byte 00h"},
      {"glyphs in the name", table(glyph_name), "field 1 \u00FC\u263AX has type byte 20h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreensView d = screens_view(c.bytes, c.bytes.size());
    EXPECT_NE(d.fault, HeaderFault::kNone);
    EXPECT_EQ(d.reason, c.reason);
  }
  // An accepted header leaves the reason empty.
  EXPECT_EQ(screens_view(good, good.size()).reason, "");
}

TEST(Dbase3Rule, KeepsTheStoredNamesAndTheDate) {
  DbfOddities odd;
  odd.raw_descriptors = {raw("lower_1", 7, 'N'), raw("MiXed", 5, 'C'), raw("", 0, 'L')};
  // The year byte counts from 1900, so this is 29 February 2024.
  odd.date = DbfDate{124, 2, 29};
  const Bytes b = table(odd);
  const ScreensView d = screens_view(b, b.size());
  ASSERT_EQ(d.fault, HeaderFault::kNone);
  // The names as they stand in the file are kept beside the upper-case ones in fields, at the same
  // index.
  EXPECT_EQ(d.stored_names, (std::vector<std::string>{"lower_1", "MiXed", ""}));
  EXPECT_EQ(d.fields[1].name, "MIXED");
  EXPECT_EQ(d.last_update.year, 124);
  EXPECT_EQ(d.last_update.month, 2);
  EXPECT_EQ(d.last_update.day, 29);
}

TEST(Dbase3Rule, HeaderMustFitTheFileAsWellAsTheBytes) {
  const Bytes good = table();
  EXPECT_EQ(table_header_size(good, good.size()), 32u + 64 + 1);
  // The header needs 97 bytes and the file is said to have 96. The size given decides, even though
  // the bytes passed are enough.
  EXPECT_EQ(table_header_size(good, 32 + 64), 0u);
  EXPECT_EQ(screens_view(good, 32 + 64).fault, HeaderFault::kNotDbase);
  // The prefix alone tells how much more to read.
  EXPECT_EQ(table_header_size({good.data(), kDbfPrefixSize}, good.size()), 32u + 64 + 1);
  // The reverse: the file is long enough, but only 40 bytes of it were passed, so the second half
  // of the header cannot be decoded.
  EXPECT_EQ(screens_view({good.data(), 40}, good.size()).fault, HeaderFault::kNotDbase);
}

TEST(Dbase3Rule, FieldWidthJoinsBothBytesOnlyForCharacterFields) {
  // The decimals byte is the high byte of the width here: 1 * 256 + 44 = 300. For the N field
  // below, its 2 adds nothing.
  EXPECT_EQ(field_width({"NOTES", 'C', 44, 1}), 300);
  EXPECT_EQ(field_width({"PRICE", 'N', 8, 2}), 8);
  EXPECT_EQ(field_width({"MEMO", 'M', 10, 0}), 10);
}

TEST(Dbase3Rule, RecordBytesAreTheSummaryFigures) {
  const struct {
    std::vector<DbfField> fields;
    // The used bytes are the deletion flag plus the widths of all fields but memo ones, whose
    // widths go to memo: the third case has 1 + 25 = 26 used and 10 + 10 = 20 memo. WIDE counts
    // with its full 300, so 1 + 300 + 8 = 309.
    int64_t used, memo;
  } cases[] = {
      {{}, 1, 0},
      {{{"A", 'C', 10, 0}, {"B", 'N', 8, 2}, {"C", 'L', 1, 0}}, 20, 0},
      {{{"M1", 'M', 10, 0}, {"M2", 'M', 10, 0}, {"C", 'C', 25, 0}}, 26, 20},
      {{{"WIDE", 'C', 44, 1}, {"D", 'D', 8, 0}}, 309, 0},
      {{{"N", 'N', 20, 255}}, 21, 0},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = encode_dbf(c.fields, {});
    const RecordBytes b = record_bytes(*decode_table_header(bytes, bytes.size()));
    EXPECT_EQ(b.used, c.used);
    EXPECT_EQ(b.memo, c.memo);
  }
}

}  // namespace
}  // namespace tabscope
