// The listing of tables of every dialect, through the real binary: tables the test kit
// writes as FoxBASE, dBASE III, IV and 7, FoxPro and Visual FoxPro write them, with each
// field type and flag, each code page source, and one with each fault, must come out of
// --json, --list and --check as their bytes say. The fields expected are worked out here
// from what was written, not by the program's decoder; every JSON document is held to
// the listing's schema.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/listing_run.h"
#include "e2e/program_run.h"
#include "e2e/pty_terminal.h"
#include "support/dbf_fixture.h"
#include "support/dialect_table.h"

namespace tabscope::e2e {
namespace {

using Json = nlohmann::json;
using test::DbfLayout;
using test::DialectField;
using test::DialectTable;
using test::field;
using test::MemoKind;
using test::MemoSpec;
using test::stored_le;
using test::TempDir;

// A problem the listing must name: its code, and words or figures its text must hold.
struct Problem {
  // Codes are compared as a whole list, in order and with repeats, so a table with two bad
  // decimals has two entries of the same code.
  std::string code;
  // Each fragment must be found in the text at the same position as the code; with none, the code
  // alone is checked, as for the missing terminator.
  std::vector<std::string> words = {};
};

// The file name is part of what is expected: the memo file's name, the heading of --list and the
// start of a --check line are built from it. The members must keep their order, because the cases
// use designated initializers, which C++ takes only in declaration order.
struct Case {
  std::string what;
  std::string file;
  DialectTable table;
  MemoSpec memo = {};
  std::optional<std::string> cpg = std::nullopt;
  std::string dialect;
  // JSON rather than a string so that it can be null, for a code page that is not known or cannot
  // be decoded; --list must then say "unknown code page".
  Json encoding;
  std::string encoding_from;
  std::vector<Problem> problems = {};
  // viewable and view_error go together. Their defaults suit the tables the screens refuse as a
  // whole; a case the screens can show sets true and a null error, and one refused for its field
  // types sets that message.
  bool viewable = false;
  Json view_error = "Database error no dbf";
  // The names as the listing decodes them, where they are not the stored ASCII.
  std::vector<std::string> names = {};
};

// In these versions the descriptor's own displacement and flag byte count; for the others
// expected_fields works out the offset from the sizes and expects an empty flag list.
bool is_visual_foxpro(uint8_t version) {
  return version >= 0x30 && version <= 0x32;
}

// The names are compared as an array, so this order, system first and autoincrement last, is the
// order the listing must use.
Json flag_names(uint8_t flags) {
  Json names = Json::array();
  if (flags & kVfpFlagSystem) names.push_back("system");
  if (flags & kVfpFlagNullable) names.push_back("nullable");
  // Autoincrement covers the binary bit: a flag byte of 0Ch gives "autoincrement" alone, 04h gives
  // "binary".
  if ((flags & 0x04) && !(flags & 0x08)) names.push_back("binary");
  if (flags & 0x08) names.push_back("autoincrement");
  return names;
}

// Whether the C fields of `t` that carry a byte 17 of their own take it as the high
// byte of their length: unless the record length stored counts them without it, and
// not with it.
bool long_reading(const DialectTable& t) {
  // Both sums start at 1 for the deletion flag at the front of a record.
  uint32_t with = 1;
  uint32_t without = 1;
  for (const DialectField& f : t.fields) {
    without += f.size;
    // Byte 17 is put above the low byte of the size: a size of 8 with a byte of 2 makes 2 * 256 +
    // 8 = 520. A field without it adds the same to both sums.
    with += f.byte17 ? (*f.byte17 << 8) + (f.size & 0xFF) : f.size;
  }
  // Without a length set by the case, the sum that leaves byte 17 out stands for the stored one.
  const uint32_t stored = t.record_length.value_or(without);
  // JUNK17.DBF: with is 1 + 520 + 5 = 526, without is 14 and so is the stored length, so the byte
  // is junk. NEITHER.DBF: with is 521, without 9, stored 12; as 12 is neither, the long reading
  // wins and the listing must name 521 bytes. Where no field has the byte, both sums agree and the
  // answer changes nothing.
  return stored == with || stored != without;
}

// The field objects the listing must give, from what the case wrote.
Json expected_fields(const Case& c) {
  const DialectTable& t = c.table;
  const bool long_c = long_reading(t);
  const bool wide = t.layout != DbfLayout::kDbase7;  // a C field's byte 17 is its high byte
  const bool vfp = is_visual_foxpro(t.version);
  Json fields = Json::array();
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    const DialectField& f = t.fields[i];
    // Outside the dBASE 7 layout a C field may be longer than one length byte can say, so its
    // length and its size can differ: C 300 gives length 300 & FFh = 44, decimals 300 >> 8 = 1 and
    // size 300.
    const bool c_wide = f.type == 'C' && wide;
    const std::string_view with_decimals = "NFBY";
    // For a wide C field this is the raw second byte, whether or not it counts as length:
    // JUNK17.DBF expects 2 though its size stays 8. Types that are neither C nor in the list
    // above, such as D or L, expect 0 whatever was written.
    const int decimals = c_wide ? f.byte17.value_or(f.size >> 8)
                         : with_decimals.find(f.type) != std::string_view::npos || f.type == 'C'
                             ? f.decimals
                             : 0;
    // Numbers count from 1. A stored name ends at its first NUL; with none, find gives npos and
    // substr keeps it whole. In Visual FoxPro tables a stored displacement beats the sum of the
    // sizes: in VFP32.DBF field B follows A but is expected at 9, where the sum would give 1 + 4 =
    // 5.
    fields.push_back({
        {"number", i + 1},
        {"name", i < c.names.size() ? c.names[i] : f.name.substr(0, f.name.find('\0'))},
        {"type", std::string(1, f.type)},
        {"length", f.size & 0xFF},
        {"decimals", decimals},
        {"size", !c_wide              ? f.size & 0xFF
                 : f.byte17 && long_c ? (*f.byte17 << 8) + (f.size & 0xFF)
                                      : f.size},
        {"offset",
         vfp ? f.displacement.value_or(test::field_offset(t, i)) : test::field_offset(t, i)},
        {"flags", vfp ? flag_names(f.flags) : Json::array()},
    });
  }
  return fields;
}

// The memo object: the memo file's name and its header's figures, read from its bytes.
Json expected_memo(const Case& c) {
  // Becomes a JSON null, which is expected for a table without a memo file, also when its version
  // byte promises one that is not there, as in NOMEMO.DBF.
  if (c.memo.kind == MemoKind::kNone) return nullptr;
  // Encoding the spec again gives the header that was written, so a next block worked out by the
  // kit need not be repeated in the case.
  const std::vector<uint8_t> b = test::encode_memo(c.memo);
  const bool fpt = c.memo.kind == MemoKind::kFoxPro;
  // FoxPro stores this number with its high byte first, the dBASE files with the low byte first.
  // Bytes 00 00 00 0A thus mean 10 in a FoxPro memo file; read low byte first they would be
  // 0A000000h.
  const uint32_t next =
      fpt ? (stored_le(b, 0, 1) << 24 | stored_le(b, 1, 1) << 16 | stored_le(b, 2, 1) << 8 | b[3])
          : stored_le(b, 0, 4);
  // For the dBASE III kind the block size is the fixed 512 of that format and is not taken from
  // the spec.
  const int block = c.memo.kind == MemoKind::kDbase3 ? 512 : c.memo.block_size;
  return {
      {"file", test::memo_name(c.file, c.memo.kind)}, {"block_size", block}, {"next_block", next}};
}

// These four make a record of 1 + 20 + 8 + 8 + 1 = 38 bytes and a header of 32 + 4 * 32 + 1 = 161.
// The fault cases count on both numbers in their expected texts, so a change of fields reaches
// them.
const std::vector<DialectField> kPlainFields = {field("NAME", 'C', 20), field("PRICE", 'N', 8, 2),
                                                field("SOLD", 'D', 8), field("PAID", 'L', 1)};

// Sound tables: none lists a problem, so --check must be silent for them and exit with 0. That
// includes oddities that are no faults, such as bytes after a name's NUL or a 00h after the
// terminator.
std::vector<Case> dialect_cases() {
  const MemoSpec dbt3{.kind = MemoKind::kDbase3, .memos = {"a memo"}};
  // A block size other than 512 shows whether the listing reads it from the memo header; one that
  // assumed 512 would fail on these tables.
  const MemoSpec dbt4{.kind = MemoKind::kDbase4, .block_size = 1024, .memos = {"a memo"}};
  const MemoSpec fpt{.kind = MemoKind::kFoxPro, .block_size = 64, .memos = {"one", "two"}};
  const MemoSpec dbt7{.kind = MemoKind::kDbase4, .block_size = 512, .memos = {"a memo"}};
  // Takes both lists by value and returns the grown copy, so the shared plain fields stay
  // unchanged.
  auto with = [](std::vector<DialectField> fields, std::vector<DialectField> more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
  };
  // Three things can settle the encoding, in this order: a .cpg whose text is understood, the
  // driver byte, the default cp437. roads.dbf has driver 57h but its .cpg makes it utf-8; in
  // ODD.DBF the .cpg is not understood and 13h gives cp932. A driver byte that leads to no usable
  // code page still counts as the source, with a null encoding and no falling back to cp437.
  std::vector<Case> cases = {
      {.what = "dBASE III, the screens' own",
       .file = "PLAIN.DBF",
       .table = {.version = 0x03, .fields = kPlainFields, .records = 2},
       .dialect = "dBASE III",
       .encoding = "cp437",
       .encoding_from = "default",
       .viewable = true,
       .view_error = nullptr},
      {.what = "dBASE III with memo, a wide C field and code page 1252",
       .file = "MEMO.DBF",
       .table = {.version = 0x83,
                 .language_driver = 0x57,
                 .fields =
                     with(kPlainFields, {field("NOTES", 'M', 10), field("NAM\xE9", 'C', 300)}),
                 .records = 1},
       .memo = dbt3,
       .dialect = "dBASE III",
       .encoding = "cp1252",
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr,
       .names = {"NAME", "PRICE", "SOLD", "PAID", "NOTES", "NAM\u00E9"}},
      {.what = "dBASE III with the types of later writers",
       .file = "LATER.DBF",
       .table = {.version = 0x03,
                 .language_driver = 0x03,
                 .fields = with(kPlainFields, {field("AREA", 'F', 19, 11), field("WHEN", 'T', 8),
                                               field("COST", 'Y', 8, 4), field("N", 'I', 4)}),
                 .records = 3},
       .dialect = "dBASE III",
       .encoding = "cp1252",
       .encoding_from = "language driver",
       .view_error = "Database error field type"},
      {.what = "FoxBASE",
       .file = "FOXBASE.DBF",
       .table = {.version = 0x02, .fields = kPlainFields, .records = 1},
       .dialect = "FoxBASE",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "FoxBASE with memo",
       .file = "FOXBASEM.DBF",
       .table = {.version = 0xFB, .fields = with(kPlainFields, {field("NOTES", 'M', 10)})},
       .memo = dbt3,
       .dialect = "FoxBASE",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "dBASE IV with memo, its block size stored",
       .file = "DB4.DBF",
       .table = {.version = 0x8B,
                 .language_driver = 0x1B,
                 .fields = with(kPlainFields, {field("NOTES", 'M', 10), field("AREA", 'F', 20, 4)}),
                 .records = 2},
       .memo = dbt4,
       .dialect = "dBASE IV",
       .encoding = "cp437",
       .encoding_from = "language driver"},
      {.what = "dBASE IV SQL tables",
       .file = "SQL.DBF",
       .table = {.version = 0x43, .language_driver = 0x64, .fields = kPlainFields},
       .dialect = "dBASE IV",
       .encoding = "cp852",
       .encoding_from = "language driver"},
      {.what = "dBASE IV system table",
       .file = "SYS.DBF",
       .table = {.version = 0x63, .language_driver = 0x65, .fields = kPlainFields},
       .dialect = "dBASE IV",
       .encoding = "cp866",
       .encoding_from = "language driver"},
      {.what = "dBASE IV 7Bh with memo",
       .file = "DB4M.DBF",
       .table = {.version = 0x7B, .fields = with(kPlainFields, {field("NOTES", 'M', 10)})},
       .memo = dbt4,
       .dialect = "dBASE IV",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "dBASE IV CBh",
       .file = "DB4C.DBF",
       .table = {.version = 0xCB, .language_driver = 0xC8, .fields = kPlainFields},
       .dialect = "dBASE IV",
       .encoding = "cp1250",
       .encoding_from = "language driver"},
      {.what = "dBASE 7 in its own layout, long names and its own types",
       .file = "DB7.DBF",
       .table = {.version = 0x04,
                 .layout = DbfLayout::kDbase7,
                 .language_driver = 0xC9,
                 .fields = {field("CUSTOMER_NAME_IN_FULL", 'C', 40), field("ID", '+', 4),
                            field("SEEN_AT", '@', 8), field("RATIO", 'O', 8), field("QTY", 'I', 4),
                            field("AMOUNT", 'N', 12, 2), field("\xC8\xCC\xDF", 'L', 1)},
                 .records = 2},
       .dialect = "dBASE 7",
       .encoding = "cp1251",
       .encoding_from = "language driver",
       .names = {"CUSTOMER_NAME_IN_FULL", "ID", "SEEN_AT", "RATIO", "QTY", "AMOUNT",
                 "\u0418\u041C\u042F"}},
      {.what = "dBASE 7 with memo",
       .file = "DB7M.DBF",
       .table = {.version = 0x8C,
                 .layout = DbfLayout::kDbase7,
                 .fields = {field("TITLE", 'C', 30), field("BODY", 'M', 10)},
                 .records = 1},
       .memo = dbt7,
       .dialect = "dBASE 7",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "dBASE 7 with a field-properties area after its descriptors",
       .file = "DB7PROP.DBF",
       .table = {.version = 0x04,
                 .layout = DbfLayout::kDbase7,
                 .language_driver = 0x03,
                 .fields = {field("TITLE", 'C', 30), field("AMOUNT", 'N', 12, 2)},
                 .records = 2,
                 .header_tail = {0x01, 0x00, 0x02, 0x00, 0x30, 0x00, 0x44, 0x42, 0x34, 0x33, 0x37,
                                 0x55, 0x53, 0x30, 0x00, 0x00, 0x0D, 0x0A, 0xFF}},
       .dialect = "dBASE 7",
       .encoding = "cp1252",
       .encoding_from = "language driver"},
      {.what = "dBASE 7 with no fields",
       .file = "DB7NONE.DBF",
       .table = {.version = 0x04, .layout = DbfLayout::kDbase7, .records = 1},
       .dialect = "dBASE 7",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "Clipper: a 00h after the terminator, bytes after a name's NUL",
       .file = "CLIPPER.DBF",
       .table = {.version = 0x03,
                 .fields = {{.name = "CODE", .type = 'C', .size = 6, .after_nul = "\x01J"},
                            field("QTY", 'N', 5)},
                 .records = 2,
                 .header_tail = {0x00}},
       .dialect = "dBASE III",
       .encoding = "cp437",
       .encoding_from = "default",
       .viewable = true,
       .view_error = nullptr},
      {.what = "a C field with a junk byte 17 the record length does not count",
       .file = "JUNK17.DBF",
       .table = {.version = 0x03,
                 .fields = {{.name = "CODE", .type = 'C', .size = 8, .byte17 = 2},
                            field("QTY", 'N', 5)},
                 .records = 2},
       .dialect = "dBASE III",
       .encoding = "cp437",
       .encoding_from = "default",
       .viewable = true,
       .view_error = nullptr},
      {.what = "a FoxPro C field whose byte 17 is the high byte of its length",
       .file = "FOXWIDE.DBF",
       .table = {.version = 0xF5,
                 .fields = {field("TEXT", 'C', 300), field("QTY", 'N', 5)},
                 .records = 1},
       .dialect = "FoxPro",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "dBASE 7 in the 32-byte layout",
       .file = "DB7OLD.DBF",
       .table = {.version = 0x04, .fields = kPlainFields, .records = 1},
       .dialect = "dBASE 7",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "FoxPro 2 with memo",
       .file = "FOX2.DBF",
       .table = {.version = 0xF5,
                 .language_driver = 0x03,
                 .fields = with(kPlainFields, {field("NOTES", 'M', 10), field("PIC", 'G', 10),
                                               field("AREA", 'F', 20, 5)}),
                 .records = 2},
       .memo = fpt,
       .dialect = "FoxPro",
       .encoding = "cp1252",
       .encoding_from = "language driver"},
      {.what = "FoxPro with a backlink area",
       .file = "FOXBL.DBF",
       .table = {.version = 0xE5, .layout = DbfLayout::kBacklink, .fields = kPlainFields},
       .dialect = "FoxPro",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "Visual FoxPro: every type, every flag",
       .file = "VFP.DBF",
       .table = {.version = 0x30,
                 .layout = DbfLayout::kBacklink,
                 .language_driver = 0x03,
                 .fields = {field("ID", 'I', 4, 0, test::kVfpAutoincrement),
                            field("NAME", 'C', 30, 0, kVfpFlagNullable), field("PRICE", 'Y', 8, 4),
                            field("RATE", 'B', 8, 2), field("WHEN", 'T', 8, 0, kVfpFlagNullable),
                            field("NOTES", 'M', 4), field("PIC", 'G', 4),
                            field("RAW", 'C', 10, 0, kVfpFlagBinary),
                            field("TAG", 'V', 12, 0, kVfpFlagNullable),
                            field("BLOB", 'Q', 16, 0, kVfpFlagBinary | kVfpFlagNullable),
                            field("_NullFlags", '0', 1, 0, kVfpFlagSystem | kVfpFlagBinary)},
                 .records = 2},
       .memo = fpt,
       .dialect = "Visual FoxPro",
       .encoding = "cp1252",
       .encoding_from = "language driver"},
      {.what = "Visual FoxPro 31h and 32h, stored displacements",
       .file = "VFP32.DBF",
       .table = {.version = 0x32,
                 .layout = DbfLayout::kBacklink,
                 .fields = {{.name = "A", .type = 'C', .size = 4, .displacement = 1},
                            {.name = "B", .type = 'V', .size = 6, .displacement = 9},
                            {.name = "C", .type = 'N', .size = 4, .displacement = 5}},
                 .records = 1},
       .dialect = "Visual FoxPro",
       .encoding = "cp437",
       .encoding_from = "default"},
      {.what = "descriptors ended by 0Ah",
       .file = "LF.DBF",
       .table = {.version = 0x03, .fields = kPlainFields, .terminator = uint8_t{0x0A}},
       .dialect = "dBASE III",
       .encoding = "cp437",
       .encoding_from = "default",
       .viewable = true,
       .view_error = nullptr},
      // The code page: a .cpg file wins; byte 29 names it; or nothing does.
      {.what = "a UTF-8 .cpg",
       .file = "roads.dbf",
       .table = {.version = 0x03,
                 .language_driver = 0x57,
                 .fields = {field("STRA\xC3\x9F"
                                  "E",
                                  'C', 30),
                            field("LEN", 'N', 10, 3)}},
       .cpg = "UTF-8\r\n",
       .dialect = "dBASE III",
       .encoding = "utf-8",
       .encoding_from = "cpg",
       .viewable = true,
       .view_error = nullptr,
       .names = {"STRA\u00DFE", "LEN"}},
      {.what = "a .cpg naming a code page by its number",
       .file = "CYR.DBF",
       .table = {.version = 0x03,
                 .language_driver = 0x57,
                 .fields = {field("\xC8\xCC\xDF", 'C', 5)}},
       .cpg = "1251",
       .dialect = "dBASE III",
       .encoding = "cp1251",
       .encoding_from = "cpg",
       .problems = {},
       .viewable = true,
       .view_error = nullptr,
       .names = {"\u0418\u041C\u042F"}},
      {.what = "a .cpg nobody knows leaves the driver byte to decide",
       .file = "ODD.DBF",
       .table = {.version = 0x03, .language_driver = 0x13, .fields = {field("\x82\xA0", 'C', 5)}},
       .cpg = "SOMETHING",
       .dialect = "dBASE III",
       .encoding = "cp932",
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr,
       .names = {"\u3042"}},
      {.what = "a driver byte not in the table, and bytes no code page decodes",
       .file = "UNKNOWN.DBF",
       .table = {.version = 0x03, .language_driver = 0xEE, .fields = {field("AB", 'C', 5)}},
       .dialect = "dBASE III",
       .encoding = nullptr,
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr},
      {.what = "Mazovia, which no conversion here decodes",
       .file = "MAZOVIA.DBF",
       .table = {.version = 0x03, .language_driver = 0x69, .fields = {field("AB", 'C', 5)}},
       .dialect = "dBASE III",
       .encoding = nullptr,
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr},
      {.what = "Kamenicky, which no conversion here decodes",
       .file = "KAMEN.DBF",
       .table = {.version = 0x03, .language_driver = 0x68, .fields = {field("AB", 'C', 5)}},
       .dialect = "dBASE III",
       .encoding = nullptr,
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr},
      {.what = "driver F0h, which no reader names",
       .file = "F0.DBF",
       .table = {.version = 0x03, .language_driver = 0xF0, .fields = {field("AB", 'C', 5)}},
       .dialect = "dBASE III",
       .encoding = nullptr,
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr},
      {.what = "a .cpg of 65001, Windows' number for UTF-8",
       .file = "WIN.DBF",
       .table = {.version = 0x03,
                 .fields = {field("STRA\xC3\x9F"
                                  "E",
                                  'C', 30)}},
       .cpg = "65001",
       .dialect = "dBASE III",
       .encoding = "utf-8",
       .encoding_from = "cpg",
       .viewable = true,
       .view_error = nullptr,
       .names = {"STRA\u00DFE"}},
      {.what = "a lead byte without its trail byte",
       .file = "SJIS.DBF",
       .table = {.version = 0x03, .language_driver = 0x7B, .fields = {field("A\x82", 'C', 5)}},
       .dialect = "dBASE III",
       .encoding = "cp932",
       .encoding_from = "language driver",
       .viewable = true,
       .view_error = nullptr,
       .names = {"A\uFFFD"}},
  };
  return cases;
}

// Gives a fresh copy on each call. The cases that use it also set version 83h, the dBASE III byte
// for a table with a memo file.
std::vector<DialectField> with_memo() {
  std::vector<DialectField> fields = kPlainFields;
  fields.push_back(field("NOTES", 'M', 10));
  return fields;
}

// One table with each fault: the sound table above, damaged one way.
std::vector<Case> problem_cases() {
  // Fills in what the fault cases share, so that a case states its table and its problems. The
  // memo spec comes last with a default since few cases need one. The cases start as viewable, and
  // the loop at the end corrects the exceptions.
  const auto damaged = [](std::string what, std::string file, DialectTable table,
                          std::vector<Problem> problems, MemoSpec memo = {}) {
    return Case{.what = std::move(what),
                .file = std::move(file),
                .table = std::move(table),
                .memo = std::move(memo),
                .dialect = "dBASE III",
                .encoding = "cp437",
                .encoding_from = "default",
                .problems = std::move(problems),
                .viewable = true,
                .view_error = nullptr};
  };
  const uint32_t record = 1 + 20 + 8 + 8 + 1;  // the record length of kPlainFields
  // How some figures arise: cutting 10 bytes off the end of four 38-byte records leaves three
  // whole ones; padding the 161-byte header by 2 gives 163; 1 + 2 * 256 + 8 is 521. CODE and code
  // are duplicates because names are compared without regard to case. Decimals of 4 in a length of
  // 5 pass, 5 in 5 do not, and two bad fields mean two problems.
  std::vector<Case> cases = {
      damaged("short file", "SHORT.DBF",
              {.fields = kPlainFields, .records = 3, .record_count = 100},
              {{"file_short", {"3 whole records"}}}),
      damaged("a record cut off", "CUT.DBF", {.fields = kPlainFields, .records = 4, .cut = 10},
              {{"file_short", {"3 whole records"}}}),
      damaged("long file", "LONG.DBF", {.fields = kPlainFields, .records = 96, .record_count = 90},
              {{"file_long", {"96", "90"}}}),
      damaged("long file without its end mark", "LONGNOEOF.DBF",
              {.fields = kPlainFields, .records = 3, .record_count = 2, .end_marker = false},
              {{"file_long", {"3 records", "counts 2"}}}),
      damaged("long file counted too low by two, without its end mark", "LONG2.DBF",
              {.fields = kPlainFields, .records = 3, .record_count = 1, .end_marker = false},
              {{"file_long", {"3 records", "counts 1"}}}),
      damaged("wrong record length", "RECLEN.DBF", {.fields = kPlainFields, .record_length = 99},
              {{"record_length", {"99", std::to_string(record)}}}),
      damaged(
          "a C field's byte 17 that neither reading of the record length takes", "NEITHER.DBF",
          {.fields = {{.name = "CODE", .type = 'C', .size = 8, .byte17 = 2}}, .record_length = 12},
          {{"record_length", {"12", "521 bytes"}}}),
      damaged("a field of length 0", "ZERO.DBF",
              {.fields = {field("KRAJID", 'N', 0), field("NAME", 'C', 4)}},
              {{"field_length", {"field 1 KRAJID has length 0"}}}),
      damaged("wrong header length", "HDRLEN.DBF", {.fields = kPlainFields, .header_padding = 2},
              {{"header_length", {"163", "161"}}}),
      damaged("no terminator", "NOTERM.DBF",
              {.fields = kPlainFields, .records = 1, .terminator = std::nullopt},
              {{"no_terminator", {}}}),
      damaged("impossible date", "DATE.DBF", {.date = {124, 13, 5}, .fields = kPlainFields},
              {{"date", {"13"}}}),
      damaged("duplicate name", "DUP.DBF",
              {.fields = {field("CODE", 'C', 4), field("NAME", 'C', 4), field("code", 'N', 4)}},
              {{"duplicate_name", {"field 3", "field 1"}}}),
      damaged("bad name bytes", "NAMES.DBF",
              {.fields = {{.name = "AB", .type = 'C', .size = 4, .after_nul = "XY"},
                          field("A-B", 'C', 4),
                          field("OK_1", 'C', 4)}},
              {{"name_bytes", {"field 2 A-B"}}}),
      damaged("decimals not below the length", "DEC.DBF",
              {.fields = {field("RATE", 'N', 5, 5), field("F", 'F', 4, 6), field("OK", 'N', 5, 4)}},
              {{"decimals", {"RATE"}}, {"decimals", {"F"}}}),
      damaged("memo file missing", "NOMEMO.DBF", {.version = 0x83, .fields = with_memo()},
              {{"memo_missing", {"NOMEMO.DBT"}}}),
      damaged("memo file short", "SHORTM.DBF", {.version = 0x83, .fields = with_memo()},
              {{"memo_short", {"SHORTM.DBT", "40"}}},
              {.kind = MemoKind::kDbase3, .memos = {"x"}, .next_block = 40}),
  };
  // A memo file whose last block is not padded to its end is sound.
  cases.push_back(damaged("memo file not padded", "UNPAD.DBF",
                          {.version = 0x83, .fields = with_memo()}, {},
                          {.kind = MemoKind::kDbase3, .memos = {"some text"}, .cut = 400}));
  // By reference, because the loop changes the cases in place. It runs after the last push_back so
  // that the unpadded memo case goes through it as well.
  for (Case& c : cases) {
    // The screens refuse what they cannot show, in their own words.
    if (c.file == "NOMEMO.DBF") c.view_error = "DOS error 2, NOMEMO.DBT";
    // Decimals that do not fit make a field the screens refuse, so this table is listed but not
    // viewable.
    if (c.file == "DEC.DBF") c.view_error = "Database error field type";
    // Derived from the error, so the two cannot disagree; a new case that the screens refuse needs
    // just its view_error set above.
    c.viewable = c.view_error.is_null();
  }
  return cases;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline makes no extra empty line of a final line feed, and empty text gives an empty list,
  // which is what a silent --check is compared with.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What --json, --list and --check say of the table of `c`, written alone in a folder.
void expect_listed_as_written(const Case& c) {
  // The cases run in a loop inside one test; this puts the case's name on each failure, including
  // those whose own message does not name it.
  SCOPED_TRACE(c.what + " (" + c.file + ")");
  TempDir dir;
  test::write_dialect_table(dir.path(), c.file, c.table, c.memo, c.cpg);
  // Read back from disk because some header figures are worked out by the kit and appear in no
  // case; the JSON is compared with these bytes.
  const std::vector<uint8_t> bytes = test::read_bytes(dir.file(c.file));

  const PlainRun json = listing(dir.path(), {"--json", c.file});
  // The false turns exceptions off: bad JSON gives a discarded value, and the next check can print
  // the output.
  const Json doc = Json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json.out;
  EXPECT_EQ(doc.value("format", 0), 1);
  ASSERT_EQ(doc["tables"].size(), 1u) << json.out;
  const Json& t = doc["tables"][0];
  // A fault does not make a table unreadable: the damaged ones must be ok too, with status 0.
  // ASSERT stops here if not, as the rest compares the table's figures.
  ASSERT_EQ(t.value("ok", false), true) << t.dump();
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(t["version"], c.table.version);
  // The count is at byte 4, the header length at 8 and the record length at 10, low byte first.
  // The listing must repeat what is stored even where it is wrong, so SHORT.DBF gives 100 records
  // though it holds three.
  EXPECT_EQ(t["records"], stored_le(bytes, 4, 4));
  EXPECT_EQ(t["header_length"], stored_le(bytes, 8, 2));
  EXPECT_EQ(t["record_length"], stored_le(bytes, 10, 2));
  EXPECT_EQ(t["dialect"], c.dialect);
  EXPECT_EQ(t["language_driver"], c.table.language_driver);
  EXPECT_EQ(t["encoding"], c.encoding);
  EXPECT_EQ(t["encoding_from"], c.encoding_from);
  EXPECT_EQ(t["memo"], expected_memo(c));
  EXPECT_EQ(t["viewable"], c.viewable);
  EXPECT_EQ(t["view_error"], c.view_error);
  // Whole arrays are compared: the order of the fields and the set of keys in each object must
  // match, so a key added to the listing has to be added to expected_fields.
  EXPECT_EQ(t["fields"], expected_fields(c));

  // The problems: their codes in order, each text naming the figures.
  const Json& problems = t["problems"];
  ASSERT_TRUE(problems.is_array()) << t.dump();
  std::vector<std::string> codes, wanted_codes, texts;
  for (const Json& p : problems) {
    codes.push_back(p.value("code", ""));
    texts.push_back(p.value("text", ""));
  }
  for (const Problem& p : c.problems) wanted_codes.push_back(p.code);
  EXPECT_EQ(codes, wanted_codes) << problems.dump();
  // Bounded by both lists, as the comparison above is an EXPECT and goes on when the numbers of
  // problems differ.
  for (std::size_t i = 0; i < c.problems.size() && i < texts.size(); ++i) {
    for (const std::string& word : c.problems[i].words) {
      EXPECT_NE(texts[i].find(word), std::string::npos) << texts[i] << " lacks " << word;
    }
  }

  // The text: a heading naming the dialect and the encoding, the problems last.
  const PlainRun text = listing(dir.path(), {"--list", c.file});
  // --list exits with 0 even for a faulty table; of the three forms, --check is the one whose
  // status tells.
  EXPECT_EQ(text.code, 0) << text.err;
  const std::vector<std::string> lines = lines_of(text.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(c.file, 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(c.dialect), std::string::npos) << lines[0];
  const std::string encoding =
      c.encoding.is_string() ? c.encoding.get<std::string>() : "unknown code page";
  EXPECT_NE(lines[0].find(", " + encoding + ")"), std::string::npos) << lines[0];
  // Heading plus problems at least. Without this the iterator below could step before the start of
  // the list.
  ASSERT_GE(lines.size(), texts.size() + 1);
  // The last lines, as many as the JSON had problems; for a sound table this is an empty list,
  // equal to an empty problem_lines.
  std::vector<std::string> tail(lines.end() - static_cast<std::ptrdiff_t>(texts.size()),
                                lines.end());
  std::vector<std::string> problem_lines, check_lines;
  // The texts come from the JSON and not from the case, so the three forms of output are held to
  // the same wording.
  for (const std::string& p : texts) {
    problem_lines.push_back("  problem: " + p);
    check_lines.push_back(c.file + ": " + p);
  }
  EXPECT_EQ(tail, problem_lines) << text.out;

  // --check: a line a problem, and the exit status says whether there was one.
  const PlainRun check = listing(dir.path(), {"--check", c.file});
  // The whole output is compared, so an extra line, such as a closing count, would fail here.
  EXPECT_EQ(lines_of(check.out), check_lines);
  EXPECT_EQ(check.code, texts.empty() ? 0 : 1);
}

TEST(ListingDialects, EveryDialectComesOutAsItsBytesSay) {
  for (const Case& c : dialect_cases()) expect_listed_as_written(c);
}

TEST(ListingDialects, EachFaultIsNamedWithItsFigures) {
  for (const Case& c : problem_cases()) expect_listed_as_written(c);
}

}  // namespace
}  // namespace tabscope::e2e

namespace tabscope::e2e {
namespace {

// dBASE II shares FoxBASE's version byte 02h but none of its layout: the listing
// refuses it by name, not as a damaged FoxBASE header.
TEST(ListingDialects, DbaseTwoIsRefusedByName) {
  TempDir dir;
  test::write_dialect_table(dir.path(), "OLD.DBF",
                            {.version = 0x02,
                             .layout = DbfLayout::kDbase2,
                             .fields = {{.name = "NAME", .type = 'C', .size = 20},
                                        {.name = "QTY", .type = 'N', .size = 5, .decimals = 1}},
                             .records = 3});
  const PlainRun json = listing(dir.path(), {"--json", "OLD.DBF"});
  const Json doc = Json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json.out;
  const Json& t = doc["tables"][0];
  // The file keeps its entry in the document, with ok false and the reason apart from the error.
  // Being refused gives status 1, unlike a table that is read and found faulty.
  EXPECT_EQ(t["ok"], false);
  EXPECT_EQ(t["error"], "Database error no dbf");
  EXPECT_EQ(t["reason"], "dBASE II");
  EXPECT_EQ(json.code, 1);
  const PlainRun text = listing(dir.path(), {"--list", "OLD.DBF"});
  // In text the reason follows the error in brackets, on standard error.
  EXPECT_EQ(text.err, "OLD.DBF: Database error no dbf (dBASE II)\n");
}

}  // namespace
}  // namespace tabscope::e2e
