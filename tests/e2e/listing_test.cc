// tabscope --list and --json through the real binary, with no terminal: standard input
// from /dev/null, the two outputs read through pipes. The tables are made by the
// project's writer; the JSON is checked against what each file's own bytes say, read
// here by a reader of the test's own, and the folder must hold afterwards exactly what
// it held before.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/listing_run.h"
#include "e2e/program_run.h"
#include "e2e/pty_terminal.h"
#include "listing/listing_batch.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using Json = nlohmann::json;
using test::DbfOddities;
using test::encode_dbt;
using test::stored_le;
using test::TempDir;
using test::wide_char_field;
using test::write_bytes;
using test::write_table;

// ---- The test's own reader of a table's header

// Code page 437 bytes from 20h up (not 7Fh) in UTF-8, by the C library's converter.
std::string from_cp437(const std::string& bytes) {
  // iconv_open takes the target encoding first and the source second, so this converter goes from
  // code page 437 to UTF-8.
  iconv_t cd = iconv_open("UTF-8", "CP437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  // One cp437 byte becomes one character and UTF-8 needs at most four bytes for it, so four times
  // the input is room enough for any name: 11 bytes get 44.
  std::string out(bytes.size() * 4, '\0');
  // iconv moves both pointers on and counts both sizes down as it converts, so it is handed copies
  // and the strings keep their starts and lengths.
  char* src = in.data();
  char* dst = out.data();
  std::size_t left = in.size();
  std::size_t room = out.size();
  EXPECT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // `room` is now what iconv left unused, so the difference is what it wrote. "Stra\xE1e" is 6
  // bytes with 24 of room; the sharp s takes two bytes, 7 are written, 17 are left and the string
  // is cut to 7.
  out.resize(out.size() - room);
  return out;
}

// The date as JSON text, or null when there is no such day. 2023-02-29 gives null because 29 is
// over 28; 2024-02-29 passes because the leap year raises the limit to 29.
Json date_of(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is checked before the day because the next line uses it as an index: month 0 or 13
  // would read outside kDays.
  if (month < 1 || month > 12) return nullptr;
  if (day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// What --json must say of the readable table `file` in `dir`, from the file's bytes (of
// the 32-byte layouts, code page 437), its memo file's and the problem codes given; the
// problems' texts are left out (see codes_only). Version 30h is Visual FoxPro, any
// other the writer's dBASE III.
Json expected_table(const std::string& dir, const std::string& file, Json memo_file = nullptr,
                    Json problems = Json::array(), Json view_error = nullptr) {
  const std::vector<uint8_t> b = test::read_bytes(dir + "/" + file);
  // The 16-bit header length at byte 8, low byte first. It bounds the walk over the descriptors
  // below.
  const uint32_t header_length = stored_le(b, 8, 2);
  const bool vfp = b[0] == 0x30;
  Json fields = Json::array();
  // Each record begins with its one-byte deletion mark, so the count starts at 1 and a table
  // without fields still uses one byte.
  int64_t used = 1;
  int64_t memo = 0;
  // Descriptors are 32 bytes each from byte 32 on. The walk ends at the 0Dh mark or where a whole
  // descriptor no longer fits in the header; the length is tested first so that b[at] is not read
  // past it.
  for (std::size_t at = 32; at + 32 <= header_length && b[at] != 0x0D; at += 32) {
    std::string name;
    // A name ends at its first zero byte or fills all 11 bytes of its place without one.
    for (std::size_t i = at; i < at + 11 && b[i] != 0; ++i) name.push_back(static_cast<char>(b[i]));
    const char type = static_cast<char>(b[at + 11]);
    const int length = b[at + 16];
    const int decimals = b[at + 17];
    // A C field wider than 255 keeps the high part of its width in the decimals byte: 300 is
    // stored as 44 and 1, since 44 + 256 * 1 = 300. In other types that byte adds nothing to the
    // size.
    const int size = type == 'C' ? length + 256 * decimals : length;
    // Visual FoxPro stores each field's offset in its descriptor; otherwise it is the sum of what
    // came before. This must be taken before the field's own size is added below: in ALL.DBF, NAME
    // is at 1, PRICE at 21, PAID at 31.
    const int64_t offset = vfp ? stored_le(b, at + 12, 4) : used + memo;
    (type == 'M' ? memo : used) += size;
    // The number is taken before the push, so the first field is 1. Decimals are given for the
    // types C, N, F, B and Y and are 0 for the others, whatever byte 17 holds.
    fields.push_back(
        {{"number", fields.size() + 1},
         {"name", from_cp437(name)},
         {"type", std::string(1, type)},
         {"length", length},
         {"decimals", std::string("CNFBY").find(type) != std::string::npos ? decimals : 0},
         {"size", size},
         {"offset", offset},
         {"flags", Json::array()}});
  }
  // Stays null unless the caller names a memo file. The memo file's name is the caller's to give,
  // since its case can differ from the table's.
  Json memo_object = nullptr;
  if (!memo_file.is_null()) {
    const std::vector<uint8_t> m = test::read_bytes(dir + "/" + memo_file.get<std::string>());
    // The next free block is the 32-bit number at the start of the memo file, read from its bytes;
    // the block size is fixed at 512 for the files these tests write.
    memo_object = {{"file", memo_file}, {"block_size", 512}, {"next_block", stored_le(m, 0, 4)}};
  }
  // Key order does not matter here, as Json objects compare by keys and values. An extra or a
  // lacking key does make two objects unequal, so this list has to follow every key the listing
  // writes for a readable table.
  return {{"file", file},
          {"ok", true},
          {"version", b[0]},
          {"last_update", date_of(1900 + b[1], b[2], b[3])},
          {"records", stored_le(b, 4, 4)},
          {"header_length", header_length},
          {"record_length", stored_le(b, 10, 2)},
          {"fields", fields},
          {"bytes_used", used},
          {"memo_bytes", memo},
          {"memo_file", memo_file},
          {"dialect", vfp ? "Visual FoxPro" : "dBASE III"},
          {"language_driver", b[29]},
          {"encoding", "cp437"},
          {"encoding_from", "default"},
          {"memo", memo_object},
          {"problems", problems},
          {"viewable", view_error.is_null()},
          {"view_error", view_error}};
}

// `doc_tables` with each problem given by its code alone.
Json codes_only(Json doc_tables) {
  // The tables come in by value, so the caller's document keeps its problem texts and can still be
  // asked for them.
  for (Json& t : doc_tables) {
    // A refused table has no "problems" key, and indexing a non-const Json object with a lacking
    // key would add it as null. Without this test the refused entries would no longer equal what
    // refused() builds.
    if (!t.contains("problems")) continue;
    // The assignment takes its right side by value, so the code is copied out before the object
    // that holds it is replaced.
    for (Json& p : t["problems"]) p = p["code"];
  }
  return doc_tables;
}

// The whole entry for a path that could not be read: these four keys and no others, so a table key
// turning up beside them fails the comparison.
Json refused(const std::string& file, const std::string& error, const std::string& reason) {
  return {{"file", file}, {"ok", false}, {"error", error}, {"reason", reason}};
}

// `n` fields F1, F2 and so on, each 5 wide with 1 decimal. numbered(200) ends with F200, which the
// text listing must number with three digits.
std::vector<DbfField> numbered(int n, char type = 'N') {
  std::vector<DbfField> fields;
  for (int i = 1; i <= n; ++i) fields.push_back({"F" + std::to_string(i), type, 5, 1});
  return fields;
}

// gtest builds a new fixture for each test, so each one starts with an empty folder of its own. A
// test fills it first, then takes before(), then runs the program, so that a later comparison
// shows only what the program did.
class ListingTest : public ::testing::Test {
 protected:
  const std::string& dir() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Every kind of table the listing meets, readable and not, each made by the writer.
  void make_tables() {
    // One field of each of five types. The fields outside the memo give 1 + 20 + 10 + 1 + 8 = 40
    // bytes used, and the memo field's 10 are counted apart.
    write_table(file("ALL.DBF"),
                {{"NAME", 'C', 20, 0},
                 {"PRICE", 'N', 10, 2},
                 {"PAID", 'L', 1, 0},
                 {"WHEN", 'D', 8, 3},  // byte 17 that only C and N fields show
                 {"NOTES", 'M', 10, 0}},
                3);
    write_bytes(file("ALL.DBT"), encode_dbt({"one", "two", "three"}));
    write_table(file("WIDE.DBF"), {wide_char_field("TEXT", 300), wide_char_field("HUGE", 65000)});
    write_table(file("NONE.DBF"), {});
    write_table(file("MANY.DBF"), numbered(200), 1);
    DbfOddities huge;
    // The largest count the 32-bit field can hold, in a file with no records: it must come out as
    // 4294967295 and not as a negative number, and the file must be reported as too short for it.
    huge.record_count = 0xFFFFFFFFu;
    // The year counts from 1900, so this is 2023-02-29: the last update becomes null and the
    // "date" problem is reported.
    huge.date = DbfDate{123, 2, 29};  // no such day
    write_table(file("HUGE.DBF"), {{"ID", 'N', 10, 0}}, 0, huge);
    DbfOddities stored;
    // Descriptors given as raw bytes, for names in lower case and with cp437 letters: E1h is a
    // sharp s and 81h a u with diaeresis. The literals are split after the escape because the "e"
    // or "b" that follows would otherwise be read as another hex digit.
    stored.raw_descriptors = {encode_descriptor({"lower", 'C', 4, 0}),
                              encode_descriptor({"Stra\xE1"
                                                 "e",
                                                 'C', 6, 0}),
                              encode_descriptor({"\x81"
                                                 "ber",
                                                 'L', 1, 0})};
    stored.date = DbfDate{124, 2, 29};
    // The plain fields have the types and widths of the raw descriptors (C 4, C 6, L 1), so the
    // record length the header states agrees with the names put over them.
    write_table(file("names.dbf"), {{"A", 'C', 4, 0}, {"B", 'C', 6, 0}, {"C", 'L', 1, 0}}, 0,
                stored);
    // E9h alone is not valid UTF-8, which JSON must be, so this name cannot be copied to the
    // output as it stands.
    write_table(file("caf\xE9.dbf"), {{"ID", 'N', 4, 0}});
    // An escape sequence in a file name: JSON has to keep it, escaped, while the text form must
    // not pass it to a terminal.
    write_table(file("esc\x1b[31m.Dbf"), {{"ID", 'N', 4, 0}});

    DbfOddities foxpro;
    foxpro.version = 0x30;
    write_table(file("FOX.DBF"), {{"ID", 'N', 4, 0}}, 0, foxpro);
    // Type F is not one the dBASE III viewer takes. The listing reads the table all the same and
    // reports no problem, but says that it is not viewable and with which error.
    write_table(file("BADTYPE.DBF"), {{"A", 'C', 1, 0}, {"B", 'N', 2, 0}, {"PRICE", 'F', 8, 2}});
    write_table(file("NOMEMO.DBF"), {{"NOTES", 'M', 10, 0}});
    write_bytes(file("TEXT.DBF"), {'h', 'e', 'l', 'l', 'o', '\n'});

    // Never listed: not tables by the picker's rules.
    write_table(file(".HIDDEN.DBF"), {{"ID", 'N', 4, 0}});
    // A file whose extension is not that of a table.
    write_bytes(file("notes.txt"), {'x'});
    ::mkfifo(file("PIPE.DBF").c_str(), 0644);
    ::mkdir(file("FOLDER.DBF").c_str(), 0755);
  }

  // The objects --json must give for make_tables(), in the order listed.
  Json expected_tables() const {
    // The order is that of the names' bytes, so every name in capitals comes before those in lower
    // case. Tests index into this list by number (0 is ALL.DBF, 8 is WIDE.DBF, 11 is names.dbf),
    // so a table added in make_tables() shifts them.
    return {
        expected_table(dir(), "ALL.DBF", "ALL.DBT"),
        expected_table(dir(), "BADTYPE.DBF", nullptr, Json::array(), "Database error field type"),
        // Written as dBASE III writes a table, its offsets are 0: read as 1 + the sizes.
        [&] {
          Json j = expected_table(dir(), "FOX.DBF", nullptr, {"offsets"}, "Database error no dbf");
          j["fields"][0]["offset"] = 1;
          return j;
        }(),
        expected_table(dir(), "HUGE.DBF", nullptr, {"file_short", "date"}),
        expected_table(dir(), "MANY.DBF"),
        expected_table(dir(), "NOMEMO.DBF", nullptr, {"memo_missing"}, "DOS error 2, NOMEMO.DBT"),
        expected_table(dir(), "NONE.DBF"),
        refused("TEXT.DBF", "Database error no dbf", "file of 6 bytes, too short for a header"),
        expected_table(dir(), "WIDE.DBF"),
        // The name is not UTF-8: U+FFFD for its bad byte.
        [&] {
          // The file is read by its real name first, and only the name reported is replaced
          // afterwards.
          Json j = expected_table(dir(), "caf\xE9.dbf");
          j["file"] = "caf\uFFFD.dbf";
          return j;
        }(),
        expected_table(dir(), "esc\x1b[31m.Dbf"),
        expected_table(dir(), "names.dbf"),
    };
  }

  // A snapshot to hold against folder_contents() after a run. Take it once the files and their
  // modes are final, or the test's own changes would count as the program's.
  FolderContents before() const { return folder_contents(dir()); }

 private:
  TempDir dir_;
};

TEST_F(ListingTest, JsonOfEveryKindOfTableMatchesTheirBytes) {
  make_tables();
  const FolderContents was = before();
  const PlainRun run = listing(dir(), {"--json"});
  EXPECT_EQ(run.code, 1);  // some could not be read
  // With --json a refused table is an entry in the document, so standard error stays empty even
  // though the exit code is 1.
  EXPECT_EQ(run.err, "");
  const Json doc = Json::parse(run.out);
  const Json want = expected_tables();
  const Json got = codes_only(doc["tables"]);
  // An ASSERT, since the loop below indexes `got` by the size of `want`.
  ASSERT_EQ(got.size(), want.size()) << run.out;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Compared one at a time, so that a failure names the table's place instead of printing both
    // whole lists.
    EXPECT_EQ(got[i], want[i]) << i;
  }
  EXPECT_TRUE(same_folder(was, folder_contents(dir())));

  // Spot checks of what the bytes above said, so that the reader cannot agree by
  // sharing a fault with the program.
  const Json& tables = doc["tables"];
  EXPECT_EQ(tables[0]["version"], 0x83);
  EXPECT_EQ(tables[0]["bytes_used"], 40);
  EXPECT_EQ(tables[0]["memo_bytes"], 10);
  // WHEN is a D field whose byte 17 holds 3, which must not show as decimals.
  EXPECT_EQ(tables[0]["fields"][3]["decimals"], 0);
  EXPECT_EQ(tables[3]["records"], 4294967295u);
  EXPECT_TRUE(tables[3]["last_update"].is_null());
  EXPECT_EQ(tables[4]["fields"].size(), 200u);
  EXPECT_EQ(tables[8]["fields"][0], Json::parse(R"({"number": 1, "name": "TEXT", "type": "C",
      "length": 44, "decimals": 1, "size": 300, "offset": 1, "flags": []})"));
  // HUGE starts after the deletion mark and the 300 bytes of TEXT; taking TEXT's width from its
  // length byte alone would give 45.
  EXPECT_EQ(tables[8]["fields"][1]["offset"], 301);
  EXPECT_EQ(tables[2]["dialect"], "Visual FoxPro");
  EXPECT_EQ(tables[5]["problems"][0]["text"],
            "the table has memo fields, but there is no memo file NOMEMO.DBT");
  EXPECT_EQ(tables[8]["fields"][1]["size"], 65000);
  EXPECT_EQ(tables[8]["bytes_used"], 1 + 300 + 65000);
  EXPECT_EQ(tables[10]["file"], "esc\x1b[31m.Dbf");
  EXPECT_EQ(tables[11]["last_update"], "2024-02-29");
  // JSON gives names in the case they are stored in; the text form below shows them in capitals.
  EXPECT_EQ(tables[11]["fields"][1]["name"], "Stra\u00DFe");
  EXPECT_EQ(tables[11]["fields"][2]["name"], "\u00FCber");
}

TEST_F(ListingTest, TextShowsTheReadableTablesAndSaysWhyOfTheOthers) {
  make_tables();
  const FolderContents was = before();
  const PlainRun run = listing(dir(), {"--list"});
  EXPECT_EQ(run.code, 1);
  // Everything up to and including the first blank line is the block of the first table, ALL.DBF,
  // and is compared whole; later tables are looked for by parts.
  EXPECT_EQ(run.out.substr(0, run.out.find("\n\n") + 2),
            "ALL.DBF (dBASE III, cp437)\n"
            "  1 NAME       C   20  0\n"
            "  2 PRICE      N   10  2\n"
            "  3 PAID       L    1  0\n"
            "  4 WHEN       D    8  0\n"
            "  5 NOTES      M   10  0\n"
            "Bytes Used: 40  Plus 10 Memo Bytes  3 Records\n\n");
  // HUGE.DBF uses 1 + 10 = 11 bytes. The problem line is matched by its beginning alone, as the
  // rest depends on the size of the file.
  EXPECT_NE(run.out.find("\n\nHUGE.DBF (dBASE III, cp437)\n  1 ID         N   10  0\n"
                         "Bytes Used: 11  Plus 0 Memo Bytes  4294967295 Records\n"
                         "  problem: the file holds "),
            std::string::npos);
  EXPECT_NE(run.out.find("\n  problem: the last-update date 2023-02-29 is no day\n\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n\nNONE.DBF (dBASE III, cp437)\nBytes Used: 1  Plus 0 Memo Bytes  0 "
                         "Records\n\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n\nNOMEMO.DBF (dBASE III, cp437)\n  1 NOTES      M   10  0\n"
                         "Bytes Used: 1  Plus 10 Memo Bytes  0 Records\n"
                         "  problem: the table has memo fields, but there is no memo file "
                         "NOMEMO.DBT\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n\nBADTYPE.DBF (dBASE III, cp437)\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n\nFOX.DBF (Visual FoxPro, cp437)\n"), std::string::npos);
  // The number column is three wide, so field 200 has no blank before it.
  EXPECT_NE(run.out.find("\n200 F200       N    5  1\n"), std::string::npos);
  // The columns show the two stored bytes of a wide C field, 44 and 1 or 232 and 253, while Bytes
  // Used counts the true widths: 1 + 300 + 65000 = 65301.
  EXPECT_NE(
      run.out.find(
          "\n\nWIDE.DBF (dBASE III, cp437)\n  1 TEXT       C   44   1\n  2 HUGE       C  232 253\n"
          "Bytes Used: 65301  Plus 0 Memo Bytes  0 Records\n"),
      std::string::npos);
  EXPECT_NE(run.out.find("\n\nesc?[31m.Dbf (dBASE III, cp437)\n"), std::string::npos);
  // Capitals are made of the letters a to z alone: the sharp s and the u with diaeresis stay as
  // they are stored.
  EXPECT_NE(
      run.out.find("\n\nnames.dbf (dBASE III, cp437)\n  1 LOWER      C    4  0\n  2 STRA\u00DF"
                   "E     C    6  0\n"
                   "  3 \u00FC"
                   "BER       L    1  0\n"),
      std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  // In the text form a refused table goes to standard error, so standard output holds readable
  // tables only.
  EXPECT_EQ(run.err, "TEXT.DBF: Database error no dbf (file of 6 bytes, too short for a header)\n");
  EXPECT_TRUE(same_folder(was, folder_contents(dir())));
}

// Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a program
// that simply opened each path would hang in this test.
TEST_F(ListingTest, NamedFilesThatAreNoTablesAreRefusedWithoutBlocking) {
  ::mkfifo(file("PIPE.DBF").c_str(), 0644);
  ASSERT_EQ(::symlink("/dev/null", file("DEV.DBF").c_str()), 0);
  write_table(file("GOOD.DBF"), {{"ID", 'N', 4, 0}}, 2);
  // The readable table stands between the refused ones and is named without its extension: a
  // refusal must not stop the paths after it, and the entries keep the order typed.
  const PlainRun run = listing(dir(), {"--json", "PIPE.DBF", "DEV.DBF", "GOOD", "GONE.DBF"});
  EXPECT_EQ(run.code, 1);
  const Json doc = Json::parse(run.out);
  Json good = expected_table(dir(), "GOOD.DBF");
  good["problems"] = Json::array();
  EXPECT_EQ(
      doc["tables"],
      Json({refused("PIPE.DBF", "DOS error 5, PIPE.DBF", "a FIFO, not a folder or a regular file"),
            refused("DEV.DBF", "DOS error 5, DEV.DBF", "a device, not a folder or a regular file"),
            good, refused("GONE.DBF", "DOS error 2, GONE.DBF", "no such file or directory")}));

  // What cannot be opened for being what it is says which it is; /dev/tty, in a
  // session of its own, has no controlling terminal behind it.
  ASSERT_EQ(::symlink("LOOP.DBF", file("LOOP.DBF").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/tty", file("TTY.DBF").c_str()), 0);
  // setsid starts the program in a new session, where opening /dev/tty fails for want of a
  // terminal, and -w makes it wait for the program to end. The command is built here because
  // listing() has no place for setsid, so this output is not held to the schema.
  const PlainRun odd =
      run_without_terminal({system_program("setsid"), "-w", system_program("env"), "-C", dir(),
                            TABSCOPE_BIN, "--json", "LOOP.DBF", "TTY.DBF"});
  EXPECT_EQ(Json::parse(odd.out)["tables"],
            Json({refused("LOOP.DBF", "DOS error 31, LOOP.DBF", "a symbolic link that loops"),
                  refused("TTY.DBF", "DOS error 5, TTY.DBF",
                          "a device, not a folder or a regular file")}));

  const PlainRun one = listing(dir(), {"--list", "GOOD.DBF"});
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out,
            "GOOD.DBF (dBASE III, cp437)\n  1 ID         N    4  0\nBytes Used: 5  Plus 0 Memo "
            "Bytes  2 Records\n");
  EXPECT_EQ(one.err, "");
}

// Folders and tables named together, from another folder: each path by its own form,
// a folder for its tables, each table once. "@" in an expected file stands for
// the folder the tables are in, as the path was typed.
TEST_F(ListingTest, FoldersAndTablesNamedMixed) {
  ::mkdir(file("data").c_str(), 0755);
  ::mkdir(file("data/X.DBF").c_str(), 0755);
  ::mkdir(file("work").c_str(), 0755);
  write_table(file("data/ORDERS.DBF"), {{"NO", 'N', 8, 0}}, 4);
  write_table(file("data/notes.dbf"), {{"TEXT", 'M', 10, 0}}, 1);
  // The memo file's name differs from the table's in case, so it has to be found by more than
  // putting .DBT after the table's name.
  write_bytes(file("data/Notes.Dbt"), encode_dbt({"memo"}));
  write_table(file("data/X.DBF/INNER.DBF"), {{"ID", 'N', 4, 0}});
  ::mkfifo(file("data/PIPE.DBF").c_str(), 0644);
  // Another ORDERS.DBF, in work/data: named by the same last two parts.
  ::mkdir(file("work/data").c_str(), 0755);
  // This table has a second field, so an entry made from the wrong ORDERS.DBF cannot equal the
  // expected one.
  write_table(file("work/data/ORDERS.DBF"), {{"NO", 'N', 8, 0}, {"AT", 'D', 8, 0}}, 2);
  // Names that agree in their first eight bytes, and names in UTF-8, written out of order.
  ::mkdir(file("sorted").c_str(), 0755);
  // In byte order "Zebra" (5Ah) comes before "abc" (61h), and the two UTF-8 names, which begin
  // with C3h, come last, 84h before 85h. A language's own sorting would place them otherwise.
  const std::vector<std::string> sorted = {"ABCDEFGH_A.DBF", "ABCDEFGH_B.DBF",   "Zebra.DBF",
                                           "abc.DBF",        "\xC3\x84pfel.dbf", "\xC3\x85.DBF"};
  // Written in a shuffled order, so that a listing in the order of creation would not pass by
  // chance.
  for (const int k : {3, 1, 5, 0, 4, 2})
    write_table(file("sorted/" + sorted[k]), {{"ID", 'N', 4, 0}});
  const std::string work = file("work");
  // The expected tables are read by paths from dir(), while the program runs in `work`; as() then
  // puts in the path as the case types it.
  const Json orders = expected_table(dir(), "data/ORDERS.DBF");
  Json notes = expected_table(dir(), "data/notes.dbf", "data/Notes.Dbt");
  // The memo file's path is given in two places, beside the table's own keys and inside "memo",
  // and both must follow the spelling of the table's path.
  notes["memo_file"] = notes["memo"]["file"] = "../data/Notes.Dbt";  // as the table's path
  const Json inner = expected_table(dir(), "data/X.DBF/INNER.DBF");
  // Takes the object by value, so that one expected table can serve several cases under different
  // paths.
  const auto as = [](Json j, const std::string& file) {
    j["file"] = file;
    return j;
  };
  Json in_byte_order = Json::array();
  for (const std::string& name : sorted) {
    in_byte_order.push_back(as(expected_table(dir(), "sorted/" + name), "../sorted/" + name));
  }
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    int code;
    Json tables;
  };
  // Duplicates are dropped by the table reached, not by the text typed: "../data/ORDERS.DBF" and
  // "../data/orders" give one entry. ORDERS.DBF in data and in work/data are different files and
  // give two.
  const Case cases[] = {
      {"a folder (its FIFO and its folder X.DBF are no tables by the picker's rules)",
       {"../data"},
       0,
       {as(orders, "../data/ORDERS.DBF"), as(notes, "../data/notes.dbf")}},
      {"a table with and without extension, in other case",
       {"../data/ORDERS.DBF", "../data/orders", "../data/NOTES.DBF"},
       0,
       {as(orders, "../data/ORDERS.DBF"), as(notes, "../data/notes.dbf")}},
      {"a folder named like a table, twice",
       {"../data/X.DBF", "../data/X.DBF/"},
       0,
       {as(inner, "../data/X.DBF/INNER.DBF")}},
      {"a missing path and a FIFO",
       {"../data/MISSING", "../data/PIPE.DBF"},
       1,
       {refused("../data/MISSING", "DOS error 2, ../data/MISSING.DBF",
                "no such file or directory, nor ../data/MISSING.DBF"),
        refused("../data/PIPE.DBF", "DOS error 5, ../data/PIPE.DBF",
                "a FIFO, not a folder or a regular file")}},
      {"a folder's tables in the byte order of their names", {"../sorted"}, 0, in_byte_order},
      {"two files of the same name in different folders",
       {dir() + "/data/ORDERS.DBF", "data/ORDERS.DBF"},
       0,
       {as(orders, dir() + "/data/ORDERS.DBF"),
        as(expected_table(dir(), "work/data/ORDERS.DBF"), "data/ORDERS.DBF")}},
      {"a table, then its folder",
       {"../data/notes", "../data/X.DBF", "../data"},
       0,
       {as(notes, "../data/notes.dbf"), as(inner, "../data/X.DBF/INNER.DBF"),
        as(orders, "../data/ORDERS.DBF")}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    const PlainRun run = listing(work, args);
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(Json::parse(run.out)["tables"], c.tables) << c.what;
  }
  const PlainRun text = listing(work, {"--list", "../data/orders", "../data/x.dbf"});
  EXPECT_EQ(text.code, 1);
  // A block begins with the path and a blank, so the text before the first blank is the path as
  // listed: with the name's real case, though it was typed in lower case.
  EXPECT_EQ(text.out.substr(0, text.out.find(' ')), "../data/ORDERS.DBF");
  // A folder in another case is no table, as in the picker.
  EXPECT_EQ(text.err, "../data/x.dbf: DOS error 2, ../data/x.dbf (no such file or directory)\n");
}

TEST_F(ListingTest, AReadOnlyFolderIsListedByAnUnprivilegedUser) {
  write_table(file("A.DBF"), {{"NAME", 'C', 8, 0}}, 1);
  write_table(file("M.DBF"), {{"NOTES", 'M', 10, 0}});
  write_bytes(file("m.dbt"), encode_dbt({"memo"}));
  write_table(file("LOCKED.DBF"), {{"NAME", 'C', 8, 0}});
  // Mode 0 shuts out the unprivileged user the program runs as; root would read the file
  // regardless, which is why the run below is made as nobody.
  ASSERT_EQ(::chmod(file("LOCKED.DBF").c_str(), 0), 0);
  // Closed to writing after the files are made, since nothing can be added to the folder by an
  // ordinary user from here on.
  ASSERT_EQ(::chmod(dir().c_str(), 0555), 0);
  // An empty text means that the program can be run as nobody here; otherwise the text is the
  // reason shown for skipping.
  if (const std::string why = why_nobody_cannot_run(dir()); !why.empty()) GTEST_SKIP() << why;
  const FolderContents was = before();
  const PlainRun run = listing(dir(), {"--json"}, true);
  // Exit code 125 is taken to mean that the change of user failed before tabscope ran, which would
  // make every check below misleading.
  ASSERT_NE(run.code, 125) << "cannot run as nobody: " << run.err;
  EXPECT_EQ(run.code, 1);
  const Json doc = Json::parse(run.out);
  EXPECT_EQ(doc["tables"],
            Json({expected_table(dir(), "A.DBF"),
                  refused("LOCKED.DBF", "DOS error 5, LOCKED.DBF", "permission denied"),
                  expected_table(dir(), "M.DBF", "m.dbt")}));
  EXPECT_TRUE(same_folder(was, folder_contents(dir())));

  // Without LOCKED.DBF among the paths nothing fails, so the exit code is 0 in the same folder.
  const PlainRun named = listing(dir(), {"--list", "A.DBF", "M.DBF"}, true);
  EXPECT_EQ(named.code, 0);
  EXPECT_EQ(named.err, "");
}

// A folder that cannot be read, the current one or one named among tables, is one
// failure of its own in its place; the tables named in it are read.
TEST_F(ListingTest, AFolderThatCannotBeReadIsOneFailure) {
  write_table(file("A.DBF"), {{"NAME", 'C', 8, 0}});
  // Mode 0311 lets others pass through the folder but not read it: a file whose name is known can
  // be opened, but its names cannot be listed.
  ASSERT_EQ(::mkdir(file("locked").c_str(), 0311), 0);
  // Done last, once the table and the inner folder are in place.
  ASSERT_EQ(::chmod(dir().c_str(), 0311), 0);
  if (const std::string why = why_nobody_cannot_run(dir()); !why.empty()) GTEST_SKIP() << why;
  const PlainRun run = listing(dir(), {"--json"}, true);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "");
  // With no path given, the failure is entered under ".", the folder the program runs in.
  EXPECT_EQ(Json::parse(run.out)["tables"],
            Json({refused(".", "DOS error 5, .", "cannot read the folder: permission denied")}));
  // The same folder fails as a whole and yet gives up A.DBF by name. Both failures are told, in
  // the order typed.
  const PlainRun text = listing(dir(), {"--list", ".", "A.DBF", "locked"}, true);
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(text.err,
            ".: DOS error 5, . (cannot read the folder: permission denied)\n"
            "locked: DOS error 5, locked (cannot read the folder: permission denied)\n");
  EXPECT_EQ(text.out.substr(0, text.out.find(' ')), "A.DBF") << "a table named there is read";
  // A.DBF is named on both sides of the failing folder and must be listed once, in its first
  // place: two entries in all.
  const PlainRun json = listing(dir(), {"--json", "A.DBF", "locked", "A.DBF"}, true);
  const Json tables = Json::parse(json.out)["tables"];
  ASSERT_EQ(tables.size(), 2u) << json.out;
  EXPECT_EQ(tables[0]["file"], "A.DBF");
  EXPECT_EQ(tables[1],
            refused("locked", "DOS error 5, locked", "cannot read the folder: permission denied"));
}

// A folder big enough for the listing to take helper threads on this machine: the
// number of its tables, or 0 on one processor.
std::size_t threaded_folder(const std::string& dir) {
  // Doubles the count until listing_threads(), the program's own rule, asks for two threads, so
  // the test follows that rule if it changes. The limit of 2^20 ends the search where no count
  // would ever give a second thread.
  std::size_t tables = 1;
  while (listing_threads(tables) < 2 && tables < (1u << 20)) tables *= 2;
  if (listing_threads(tables) < 2) return 0;
  for (std::size_t i = 0; i < tables; ++i) {
    write_table(dir + "/T" + std::to_string(i) + ".DBF", {{"ID", 'N', 4, 0}}, 1);
  }
  return tables;
}

// The names of a listing's tables, in its order.
std::vector<std::string> listed_files(const PlainRun& run) {
  // Parsed without exceptions: text that is not JSON gives an empty list, and the caller's
  // comparison fails instead of the test being thrown out of.
  const Json doc = Json::parse(run.out, nullptr, false);
  std::vector<std::string> files;
  if (doc.is_discarded()) return files;
  for (const Json& table : doc["tables"]) files.push_back(table["file"]);
  return files;
}

// A large listing is surveyed on helper threads (as many as it is worth), and comes out
// whole and in the order of the names.
TEST_F(ListingTest, ALargeListingIsDoneOnSeveralThreadsInOrder) {
  const std::size_t tables = threaded_folder(dir());
  if (tables == 0) GTEST_SKIP() << "one processor: the listing starts no thread";
  // The trace is written to a folder of its own, so that it does not lie in the one being listed.
  const TempDir trace_dir;
  const std::string trace = trace_dir.file("trace");
  // -f follows the threads as they start, and both clone and clone3 are traced because the C
  // library may use either to start one.
  const PlainRun run =
      run_without_terminal({system_program("strace"), "-f", "-qq", "-e", "trace=clone,clone3", "-o",
                            trace, system_program("env"), "-C", dir(), TABSCOPE_BIN, "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<uint8_t> bytes = test::read_bytes(trace);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::size_t threads_started = 0;
  for (std::string line; std::getline(lines, line);) {
    // This flag marks a new thread, as against a new process.
    if (line.find("CLONE_THREAD") != std::string::npos) ++threads_started;
  }
  // One less than the number wanted, because the calling thread does a share of the work itself.
  EXPECT_EQ(threads_started, listing_threads(tables) - 1);
  std::vector<std::string> want;
  for (std::size_t i = 0; i < tables; ++i) want.push_back("T" + std::to_string(i) + ".DBF");
  // Sorted as strings, so T10.DBF comes before T2.DBF, as in the listing.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listed_files(run), want);
}

// A path that names no table says so in the same words on the screens' standard error
// and in the listing's entry for it.
TEST_F(ListingTest, BadPathsSayTheSameWordsOnTheScreensAndInTheListing) {
  ASSERT_EQ(::mkfifo(file("PIPE.DBF").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(file("LOCKED").c_str(), 0311), 0);
  // mkdir's mode is cut down by the umask; chmod sets it exactly, so that others can pass through
  // the folder but not read it.
  ASSERT_EQ(::chmod(file("LOCKED").c_str(), 0311), 0);
  // The unprivileged user must be able to enter and read the test's folder, or every path in it
  // would fail for that reason instead of its own.
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  if (const std::string why = why_nobody_cannot_run(dir()); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* kind;
    std::string path, error, reason;
  } cases[] = {
      {"missing path", "GONE.DBF", "DOS error 2, GONE.DBF", "no such file or directory"},
      {"missing table", "GONE", "DOS error 2, GONE.DBF", "no such file or directory, nor GONE.DBF"},
      {"FIFO", "PIPE.DBF", "DOS error 5, PIPE.DBF", "a FIFO, not a folder or a regular file"},
      {"device", "/dev/null", "DOS error 5, /dev/null", "a device, not a folder or a regular file"},
      {"unreadable folder", "LOCKED", "DOS error 5, LOCKED",
       "cannot read the folder: permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // With no option the path goes to the screens. The run has no terminal, so the equality below
    // also demands that the bad path be the one thing complained of.
    const PlainRun screens = listing(dir(), {c.path}, true);
    EXPECT_EQ(screens.code, 1);
    EXPECT_EQ(screens.err, "tabscope: " + c.path + ": " + c.reason + "\n");
    const PlainRun listed = listing(dir(), {"--list", c.path}, true);
    EXPECT_EQ(listed.code, 1);
    // The listing puts the DOS error before the reason and the reason in brackets; the screens
    // give the reason alone. The reason's words are what the two must share.
    EXPECT_EQ(listed.err, c.path + ": " + c.error + " (" + c.reason + ")\n");
    EXPECT_EQ(Json::parse(listing(dir(), {"--json", c.path}, true).out)["tables"],
              Json({refused(c.path, c.error, c.reason)}));
  }
}

// With no thread to be had (a process limit of 1, as `ulimit -u 1` or a pids cgroup
// gives), a listing big enough for threads is done by the calling thread alone.
TEST_F(ListingTest, NoThreadToBeHadStillListsEverything) {
  const std::size_t tables = threaded_folder(dir());
  if (tables == 0) GTEST_SKIP() << "one processor: the listing starts no thread";
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  // Root is not held to a process limit: it takes an unprivileged user.
  if (const std::string why = why_nobody_cannot_run(dir()); !why.empty()) GTEST_SKIP() << why;
  // The limit is set inside the command run as nobody, so it applies to that user. It is counted
  // over the user's processes and threads, and the program itself already takes up the one
  // allowed, so starting a thread fails.
  const PlainRun run = run_without_terminal(
      nobodys_argv({system_program("env"), "-C", dir(), system_program("prlimit"), "--nproc=1",
                    TABSCOPE_BIN, "--json"},
                   dir()));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The count is enough here; the order is held by the test of several threads.
  EXPECT_EQ(listed_files(run).size(), tables);
}

TEST_F(ListingTest, AnEmptyFolderAndWrongArguments) {
  const PlainRun empty = listing(dir(), {"--json"});
  // An empty folder is a success, with an empty list in JSON and no output at all as text.
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.out, "{\"format\": 1, \"tables\": []}\n");
  const PlainRun text = listing(dir(), {"--list"});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out + text.err, "");
  // Two forms at once, an unknown option, and two tables without a listing option. These exit with
  // 2, apart from the 1 of a table that could not be read, and write nothing to standard output,
  // so a script never takes the usage text for a listing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "--json"}, {"--list", "--bogus"}, {"A.DBF", "B.DBF"}}) {
    const PlainRun wrong = listing(dir(), args);
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("Usage: tabscope"), std::string::npos);
  }
}

TEST_F(ListingTest, CheckSaysEachProblemAndExitsByThem) {
  write_table(file("SOUND.DBF"), {{"ID", 'N', 4, 0}}, 2);
  DbfOddities counted;
  counted.record_count = 5;  // the file holds 2
  // The header is 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 4 + 2 = 7, so five records need 97 +
  // 35 = 132. The two written, with one closing byte, make 112. The second field's name repeats
  // the first, for a second problem in the same table.
  write_table(file("SHORT.DBF"), {{"ID", 'N', 4, 0}, {"ID", 'C', 2, 0}}, 2, counted);
  write_table(file("NOMEMO.DBF"), {{"NOTES", 'M', 10, 0}});
  write_bytes(file("TEXT.DBF"), {'h', 'i'});
  const FolderContents was = before();
  const PlainRun all = listing(dir(), {"--check"});
  EXPECT_EQ(all.code, 1);
  // With --check the findings are the output, so even the refused TEXT.DBF is told on standard
  // output, unlike with --list. SOUND.DBF has nothing wrong and gets no line.
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(all.out,
            "NOMEMO.DBF: the table has memo fields, but there is no memo file NOMEMO.DBT\n"
            "SHORT.DBF: the file holds 112 bytes, fewer than the 132 of its header and 5 records "
            "of 7 bytes: 2 whole records are there\n"
            "SHORT.DBF: field 2 ID has the name of field 1 ID\n"
            "TEXT.DBF: Database error no dbf (file of 2 bytes, too short for a header)\n");
  EXPECT_TRUE(same_folder(was, folder_contents(dir())));

  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--check", "SOUND.DBF"}, 0, ""},
      {{"--check", "SOUND"}, 0, ""},
      {{"--check", "NOMEMO.DBF", "SOUND.DBF"},
       1,
       "NOMEMO.DBF: the table has memo fields, but there is no memo file NOMEMO.DBT\n"},
      {{"--check", "GONE.DBF"}, 1, "GONE.DBF: DOS error 2, GONE.DBF (no such file or directory)\n"},
      {{"--check", "--json"}, 2, ""},
  };
  for (const auto& c : cases) {
    const PlainRun run = listing(dir(), c.args);
    EXPECT_EQ(run.code, c.code) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
  }
}

TEST_F(ListingTest, TheCodePageOfACpgFileOrByte29DecodesTheNames) {
  DbfOddities ansi;
  // The byte E9h tells the code pages apart: it is an e with acute in cp1252 and a capital theta
  // in cp437.
  ansi.raw_descriptors = {encode_descriptor({"NAM\xE9", 'C', 4, 0})};
  std::vector<uint8_t> bytes = test::odd_dbf({{"A", 'C', 4, 0}}, {}, ansi);
  bytes[29] = 0x57;  // Windows ANSI
  write_bytes(file("ANSI.DBF"), bytes);
  // The same bytes without a language driver serve for the next two tables, so that the .cpg file
  // is all that differs between them.
  bytes[29] = 0x00;
  write_bytes(file("cpg.dbf"), bytes);
  // Found though its case differs from cpg.dbf, and read as 1252 in spite of the line end after
  // the digits.
  write_bytes(file("CPG.Cpg"), {'1', '2', '5', '2', '\r', '\n'});
  write_bytes(file("PLAIN.DBF"), bytes);
  const PlainRun run = listing(dir(), {"--json"});
  const Json doc = Json::parse(run.out);
  const struct {
    const char* name;
    const char* encoding;
    const char* from;
  } want[] = {{"NAM\u00E9", "cp1252", "language driver"},
              {"NAM\u0398", "cp437", "default"},
              {"NAM\u00E9", "cp1252", "cpg"}};
  ASSERT_EQ(doc["tables"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc["tables"][i]["fields"][0]["name"], want[i].name) << i;
    EXPECT_EQ(doc["tables"][i]["encoding"], want[i].encoding) << i;
    EXPECT_EQ(doc["tables"][i]["encoding_from"], want[i].from) << i;
  }
  const PlainRun text = listing(dir(), {"--list", "ANSI.DBF"});
  EXPECT_EQ(text.out,
            "ANSI.DBF (dBASE III, cp1252)\n  1 NAM\u00E9       C    4  0\n"
            "Bytes Used: 5  Plus 0 Memo Bytes  0 Records\n");
}

// Neither the folder nor a memo file that is not there is opened again and again: the
// folder's index says which memo files there are.
TEST_F(ListingTest, AFolderIsReadOnceHoweverManyTablesLackTheirMemoFile) {
  // Forty tables that each want a memo file: a search made once per table would show in the trace
  // as forty opens.
  for (int i = 0; i < 40; ++i) {
    write_table(file("T" + std::to_string(i) + ".DBF"), {{"NOTES", 'M', 10, 0}});
  }
  write_table(file("HAS.DBF"), {{"NOTES", 'M', 10, 0}});
  write_bytes(file("Has.Dbt"), encode_dbt({"memo"}));  // found in any case
  const TempDir trace_dir;
  const std::string trace = trace_dir.file("trace");
  const PlainRun run =
      run_without_terminal({system_program("strace"), "-f", "-e", "trace=openat", "-o", trace,
                            system_program("env"), "-C", dir(), TABSCOPE_BIN, "--json"});
  // A lacking memo file is a problem of a table that was still read, so it does not change the
  // exit code of --json.
  EXPECT_EQ(run.code, 0);
  const Json doc = Json::parse(run.out);
  ASSERT_EQ(doc["tables"].size(), 41u);
  // HAS.DBF sorts before the T names, so it is the first entry and a table without its memo file
  // is the second.
  EXPECT_EQ(doc["tables"][0]["memo_file"], "Has.Dbt");
  EXPECT_EQ(doc["tables"][1]["problems"][0]["code"], "memo_missing");
  // The folder is opened to find the tables and once more to look beside them.
  const std::vector<uint8_t> bytes = test::read_bytes(trace);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  int folder_opens = 0;
  std::vector<std::string> memo_opens;  // no memo file is looked for by opening it
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_DIRECTORY") != std::string::npos) ++folder_opens;
    std::string lower = line;
    // Lowered so that a try at any spelling of the extension is counted. The cast is needed
    // because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The quote that closes the path in the trace makes this match names that end in .dbt.
    if (lower.find(".dbt\"") != std::string::npos) memo_opens.push_back(line);
  }
  EXPECT_LE(folder_opens, 2);
  ASSERT_EQ(memo_opens.size(), 1u) << ::testing::PrintToString(memo_opens);
  EXPECT_NE(memo_opens[0].find("Has.Dbt\""), std::string::npos) << memo_opens[0];
  // strace shows a failed call as "= -1", so the single open must also have succeeded.
  EXPECT_EQ(memo_opens[0].find("= -1"), std::string::npos) << memo_opens[0];
}

TEST_F(ListingTest, NoControlCharacterReachesTheTerminal) {
  DbfOddities odd;
  // 7Fh, 01h and 1Bh are control codes in ASCII but have pictures in code page 437: a house, a
  // smiling face and an arrow. They must come out as those characters and not as raw bytes.
  odd.raw_descriptors = {encode_descriptor({"A\x7F"
                                            "B",
                                            'C', 1, 0}),
                         encode_descriptor({"\x01"
                                            "C\x1B",
                                            'C', 1, 0})};
  // C2 9F is UTF-8 for U+009F, a control character of the C1 range: valid text that must still not
  // reach a terminal, so the listing shows '?' for it.
  write_table(file("ctl\xC2\x9F.dbf"), {{"X", 'C', 1, 0}, {"Y", 'C', 1, 0}}, 0, odd);
  const PlainRun run = listing(dir(), {"--list"});
  EXPECT_EQ(run.out,
            "ctl?.dbf (dBASE III, cp437)\n"
            "  1 A\u2302B        C    1  0\n"
            "  2 \u263AC\u2190        C    1  0\n"
            "Bytes Used: 3  Plus 0 Memo Bytes  0 Records\n"
            "  problem: field 1 A\u2302B has a name of other than letters, digits and _\n"
            "  problem: field 2 \u263AC\u2190 has a name of other than letters, digits and _\n");
  // One path is a table with problems and the other does not exist, so both kinds of --check line
  // are held to the rule.
  const PlainRun check = listing(dir(), {"--check", "ctl\xC2\x9F.dbf", "GONE\xC2\x9F.DBF"});
  EXPECT_EQ(check.out.find("\xC2\x9F"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find('\x7F'), std::string::npos) << check.out;
  // A name byte that its code page decodes to a C1 control.
  write_table(file("C1.DBF"), {{"A\x9F"
                                "B",
                                'C', 4, 0}});
  // In ISO 8859-1 the name's byte 9Fh is the control character U+009F, where code page 437 would
  // give a letter. What is decoded has to be checked, not just the bytes stored.
  write_bytes(file("C1.cpg"), {'8', '8', '5', '9', '-', '1'});
  const PlainRun c1 = listing(dir(), {"--list", "C1.DBF"});
  EXPECT_NE(c1.out.find("\n  1 A?B        C    4  0\n"), std::string::npos) << c1.out;
  EXPECT_EQ(c1.out.find("\xC2\x9F"), std::string::npos) << c1.out;
}

// A type byte that JSON must escape or that is no letter, and a file name that is not
// UTF-8: the JSON stays valid UTF-8 and says them, the text shows a type it cannot print
// as '?'.
TEST_F(ListingTest, OddTypeBytesAndNameBytesKeepTheFormsValid) {
  write_table(file("QUOTE.DBF"), {{"A", '"', 4, 0}, {"B", '\\', 3, 0}});
  write_table(file("BLANK.DBF"), {{"A", ' ', 4, 0}});
  // FFh never occurs in UTF-8, so the JSON must replace it, and as the highest byte it puts this
  // table last.
  write_table(file("\xFF.DBF"), {{"A", 'C', 4, 0}});
  const PlainRun run = listing(dir(), {"--json"});
  // Parsed without exceptions, so that bytes that are not valid UTF-8 show up as the failure
  // below, with the output printed.
  const Json doc = Json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  ASSERT_EQ(doc["tables"].size(), 3u) << run.out;
  EXPECT_EQ(doc["tables"][0]["file"], "BLANK.DBF");
  EXPECT_EQ(doc["tables"][0]["fields"][0]["type"], " ");
  EXPECT_EQ(doc["tables"][1]["file"], "QUOTE.DBF");
  EXPECT_EQ(doc["tables"][1]["fields"][0]["type"], "\"");
  EXPECT_EQ(doc["tables"][1]["fields"][1]["type"], "\\");
  EXPECT_EQ(doc["tables"][2]["file"], "\uFFFD.DBF");
  const PlainRun text = listing(dir(), {"--list", "BLANK.DBF", "QUOTE.DBF"});
  // A quote and a backslash can be printed and stand as they are in text; the blank type becomes
  // '?', since it would look like an empty column.
  EXPECT_EQ(text.out,
            "BLANK.DBF (dBASE III, cp437)\n"
            "  1 A          ?    4  0\n"
            "Bytes Used: 5  Plus 0 Memo Bytes  0 Records\n"
            "\n"
            "QUOTE.DBF (dBASE III, cp437)\n"
            "  1 A          \"    4  0\n"
            "  2 B          \\    3  0\n"
            "Bytes Used: 8  Plus 0 Memo Bytes  0 Records\n");
}

TEST_F(ListingTest, AnUnreadableTablesObjectKeepsItsKeysInOrder) {
  const PlainRun run = listing(dir(), {"--json", "GONE.DBF"});
  // Compared as raw text because parsing into Json sorts the keys and would hide a change in their
  // order.
  EXPECT_EQ(run.out,
            "{\"format\": 1, \"tables\": [\n"
            "{\"file\":\"GONE.DBF\",\"ok\":false,\"error\":\"DOS error 2, GONE.DBF\","
            "\"reason\":\"no such file or directory\"}\n]}\n");
}

}  // namespace
}  // namespace tabscope::e2e
