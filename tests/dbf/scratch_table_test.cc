/*
 * Checks the table that describes another table's fields, one record to a field, from the bytes
 * built in memory to the file created under the first free TEMP name. Most tests turn field
 * definitions into decoded header fields with table_fields and pass those to create_scratch_table,
 * which works in the current directory. They therefore change into a temporary directory first, so
 * that the names they occupy or look for are their own.
 */
#include "dbf/scratch_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::exists;
using test::read_bytes;
using test::ScopedChdir;
using test::TempDir;

// The fields of a table made with `fields`, as an open table holds them.
std::vector<TableField> table_fields(const std::vector<DbfField>& fields) {
  // A round trip through the encoder and the header decoder, so the fields under test come from
  // parsed header bytes and not from hand-filled structs.
  const std::vector<uint8_t> bytes = encode_dbf(fields, {});
  return decode_table_header(bytes, bytes.size())->fields;
}

TEST(ScratchTable, RecordsDescribeEachField) {
  const std::vector<DbfField> fields = {
      {"NAME", 'C', 10, 0},       {"PRICE", 'N', 8, 2},  {"PAID", 'L', 1, 7},
      {"DUE", 'D', 8, 3},         {"notes", 'M', 10, 4}, test::wide_char_field("BIG", 300),
      {"TENLETTERS", 'N', 19, 15}};
  // Names come out in upper case, and the stored decimals of L, D and M fields (7, 3 and 4 here)
  // are written as 0. A wide character field keeps its length in two parts, as its descriptor
  // does: 300 = 1 * 256 + 44, so BIG has length 44 and decimals 1.
  const std::vector<DbfRecord> expected = {{"NAME", "C", "10", "0"},       {"PRICE", "N", "8", "2"},
                                           {"PAID", "L", "1", "0"},        {"DUE", "D", "8", "0"},
                                           {"NOTES", "M", "10", "0"},      {"BIG", "C", "44", "1"},
                                           {"TENLETTERS", "N", "19", "15"}};
  EXPECT_EQ(structure_table_bytes(table_fields(fields)),
            encode_dbf(structure_fields(), expected, today_utc_dbf_date()));
  EXPECT_EQ(structure_table_bytes({}), encode_dbf(structure_fields(), {}, today_utc_dbf_date()));
  EXPECT_EQ(scratch_candidate(0), "TEMP.DBF");
  EXPECT_EQ(scratch_candidate(12), "TEMP12.DBF");
}

TEST(ScratchTable, TakesTheFirstFreeNameAndTouchesNothingElse) {
  TempDir outside;
  test::write_bytes(outside.file("precious"), {'k', 'e', 'e', 'p'});
  TempDir dir;
  ScopedChdir in(dir.path());
  test::write_bytes("TEMP.DBF", {'o', 'l', 'd'});
  // A link to an existing file: opening it for writing would overwrite a file outside the
  // directory, so the name has to count as taken.
  ASSERT_EQ(::symlink(outside.file("precious").c_str(), "TEMP1.DBF"), 0);
  // A dangling link looks free to a check that follows links, and creating through it would make a
  // file called "nowhere". Its absence is checked at the end.
  ASSERT_EQ(::symlink("nowhere", "TEMP2.DBF"), 0);
  ASSERT_EQ(::mkdir("TEMP3.DBF", 0755), 0);
  struct stat before {};
  ASSERT_EQ(::stat("TEMP.DBF", &before), 0);

  const Result<ScratchFile> created = create_scratch_table(table_fields({{"A", 'C', 1, 0}}));
  ASSERT_TRUE(created.is_ok());
  const ScratchFile& made = *created;
  EXPECT_EQ(made.name, "TEMP4.DBF");
  EXPECT_TRUE(made.fd.valid());
  struct stat st {};
  ASSERT_EQ(::stat("TEMP4.DBF", &st), 0);
  // The identity kept in the result is that of the file now on disk under this name.
  EXPECT_EQ(identity_of(st), made.id);

  EXPECT_EQ(read_bytes("TEMP.DBF"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  ASSERT_EQ(::stat("TEMP.DBF", &st), 0);
  EXPECT_EQ(identity_of(st), identity_of(before));
  EXPECT_EQ(read_bytes(outside.file("precious")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(exists("nowhere"));
  ASSERT_EQ(::lstat("TEMP3.DBF", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Every name up to TEMP9999.DBF is tried, and none past it: with all of them taken the
// last one tried is named in the error.
TEST(ScratchTable, TriesTheNamesUpToTemp9999AndNoFurther) {
  TempDir dir;
  ScopedChdir in(dir.path());
  // The bound is exclusive, so of all the candidates just the last is left free. The first call
  // takes it and the second finds nothing.
  for (int n = 0; n < kLastScratchNumber; ++n) test::write_bytes(scratch_candidate(n), {});
  Result<ScratchFile> last = create_scratch_table(table_fields({{"A", 'C', 1, 0}}));
  ASSERT_TRUE(last.is_ok()) << last.status().text();
  EXPECT_EQ(last->name, "TEMP9999.DBF");

  const Result<ScratchFile> none = create_scratch_table(table_fields({{"A", 'C', 1, 0}}));
  EXPECT_EQ(none.status().text(), "DOS error 80, TEMP9999.DBF");
  EXPECT_FALSE(exists("TEMP10000.DBF"));
  erase_scratch_table(*last);
  EXPECT_FALSE(exists("TEMP9999.DBF"));
}

TEST(ScratchTable, FileSizeLimitIsDosError29AndLeavesNothing) {
  TempDir dir;
  std::vector<DbfField> fields;
  for (int i = 0; i < 40; ++i) fields.push_back({"F" + std::to_string(i), 'N', 5, 0});
  // The working directory, signal handling and size limit belong to the whole process, so they are
  // changed in a child. Results 10 and 11 mean the setup failed, 1 that the outcome was wrong.
  const int result = test::run_in_child([&] {
    if (::chdir(dir.path().c_str()) != 0) return 10;
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG and does not kill the process.
    // The header of four fields takes 32 + 4 * 32 + 1 = 161 bytes and each record 18, so 300 is
    // reached inside the eighth of the 40 records.
    const rlimit limit{300, 300};  // the header fits, the records do not
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    const Result<ScratchFile> made = create_scratch_table(table_fields(fields));
    const Status& s = made.status();
    return s.dos_code() == 29 && s.detail() == "TEMP.DBF" && !made.is_ok() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(exists(dir.file("TEMP.DBF")));
}

// The scratch table must open in another dBASE reader, with the right fields and values.
TEST(ScratchTable, OtherReadersOpenIt) {
  const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  TempDir dir;
  ScopedChdir in(dir.path());
  // The memo field is only described here, as a row of text. The scratch table has no memo field
  // of its own, so its version stays 3 and the reader needs no memo file.
  const std::vector<DbfField> fields = {{"CUST_ID", 'N', 6, 0},
                                        {"BALANCE", 'N', 12, 2},
                                        {"NOTES", 'M', 10, 0},
                                        {"ACTIVE", 'L', 1, 0}};
  const Result<ScratchFile> made = create_scratch_table(table_fields(fields));
  ASSERT_TRUE(made.is_ok());
  const std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='cp437')\n"
      "print(t.header.dbversion, t.date is not None, ' '.join('%s:%s:%d:%d' % "
      "(f.name, f.type, f.length, f.decimal_count)"
      " for f in t.fields))\n"
      "for r in t: print('%s|%s|%r|%r' % (r['FIELD_NAME'], r['FIELD_TYPE'], r['FIELD_LEN'],"
      " r['FIELD_DEC']))\n";
  test::write_bytes("read.py", std::vector<uint8_t>(script.begin(), script.end()));
  // Standard error is joined to the output, so a Python traceback shows up in the failure message.
  const std::string command = std::string(python) + " read.py " + made->name + " 2>&1";
  const test::ShellRun run = test::run_shell(command);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "3 True FIELD_NAME:C:10:0 FIELD_TYPE:C:1:0 FIELD_LEN:N:3:0 FIELD_DEC:N:3:0\n"
            "CUST_ID|N|6|0\n"
            "BALANCE|N|12|2\n"
            "NOTES|M|10|0\n"
            "ACTIVE|L|1|0\n");
}

}  // namespace
}  // namespace tabscope
