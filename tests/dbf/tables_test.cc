/*
 * Drives the Tables services on real files in a temporary folder that is also the current
 * directory: opening into work areas, moving through records, reading fields and copying a table's
 * structure. The usual path is use() on a table, copy_structure(), select('B') and use_scratch(),
 * after which each record of the scratch table describes one field of the first table. The scratch
 * table belongs to the Tables object, which erases it on erase_scratch(), before a second copy and
 * on destruction. Two tests put another file under the scratch name in the meantime and check that
 * it survives.
 */
#include "dbf/tables.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/posix_file.h"
#include "support/dbf_fixture.h"
#include "support/read_count.h"

namespace tabscope {
namespace {

using test::encode_dbt;
using test::exists;
using test::read_bytes;
using test::ScopedChdir;
using test::TempDir;
using test::write_table;

// lstat does not follow a symbolic link, so a link put in the file's place would be identified as
// itself. The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns
// a value.
FileIdentity identity(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return identity_of(st);
}

// Four fields, so the structure copy of a table built from these has 4 records.
const std::vector<DbfField> kFields = {
    {"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}, {"PRICE", 'N', 8, 2}, {"PAID", 'L', 1, 0}};

class TablesTest : public ::testing::Test {
 protected:
  // The order of these two members matters: in needs the path of dir, and since members are
  // destroyed in reverse, in goes before the folder does.
  TempDir dir;
  ScopedChdir in{dir.path()};
};

TEST_F(TablesTest, UseFindsTheFileOrReports) {
  write_table("ORDERS.DBF", kFields, 3);
  write_table("odd.name", kFields, 1);
  test::write_bytes("NOTES.DBF", {'t', 'e', 'x', 't'});
  struct Case {
    const char* name;
    const char* error;
    int64_t count;
  };
  // A table is looked up by its exact name: ORDERS.DBF exists, yet orders becomes orders.DBF and
  // is not found.
  const Case cases[] = {
      {"ORDERS", "", 3},
      {"ORDERS.DBF", "", 3},
      {"odd.name", "", 1},
      {"orders", "DOS error 2, orders.DBF", 0},
      {"", "DOS error 2, .DBF", 0},
      {"NOTES", "", 0},  // not a table: no report, nothing open
      {"missing/ORDERS", "DOS error 2, missing/ORDERS.DBF", 0},
      {".", "DOS error 5, .", 0},
  };
  Tables tables;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made and opened anew for each case. Once it is unlinked, a count of 7 after the next use()
    // could come only from the table that was open before.
    write_table("PREVIOUS.DBF", kFields, 7, {});
    ASSERT_TRUE(tables.use("PREVIOUS").is_ok());
    ASSERT_EQ(tables.reccount(), 7);
    ASSERT_EQ(::unlink("PREVIOUS.DBF"), 0);
    // Whatever happens, what was open in the area before is gone.
    EXPECT_EQ(tables.use(c.name).text(), c.error);
    // A count above 0 also serves as the sign that a table should be open, which holds because no
    // case opens an empty table.
    EXPECT_EQ(test::has_table(tables), c.count > 0);
    EXPECT_EQ(tables.reccount(), c.count);
  }
}

TEST_F(TablesTest, MemoTableNeedsItsMemoFile) {
  write_table("WITH.DBF", {{"NAME", 'C', 5, 0}, {"NOTES", 'M', 10, 0}}, 2);
  write_table("WITHOUT.DBF", {{"NOTES", 'M', 10, 0}}, 2);
  // Differs from WITH.DBF in case throughout, so the memo file has to be found without regard to
  // case, unlike the table.
  test::write_bytes("with.dbt", encode_dbt({"a memo"}));
  Tables tables;
  EXPECT_TRUE(tables.use("WITH").is_ok());
  EXPECT_TRUE(test::has_table(tables));
  EXPECT_EQ(tables.use("WITHOUT").text(), "DOS error 2, WITHOUT.DBT");
  EXPECT_FALSE(test::has_table(tables));
  write_table("BAD.DBF", {{"NAME", 'C', 5, 0}, {"WHEN", 'T', 8, 0}}, 1);
  // The area held no table before this call, and a refused field type must leave it that way.
  EXPECT_EQ(tables.use("BAD").text(), "Database error field type");
  EXPECT_FALSE(test::has_table(tables));
}

TEST_F(TablesTest, WorkAreasAreIndependent) {
  write_table("ONE.DBF", kFields, 1);
  write_table("TWO.DBF", kFields, 2);
  write_table("THREE.DBF", kFields, 3);
  Tables tables;
  ASSERT_TRUE(tables.use("ONE").is_ok());  // into A, the area selected at first
  tables.select('b');
  EXPECT_FALSE(test::has_table(tables));
  ASSERT_TRUE(tables.use("TWO").is_ok());
  tables.select('a');
  EXPECT_EQ(tables.reccount(), 1);
  tables.select('J');
  EXPECT_FALSE(test::has_table(tables));
  ASSERT_TRUE(tables.use("THREE").is_ok());
  // K and k come just after the last area; @ and ` come just before A and a; C1h is A with its
  // high bit set. Each must be ignored and leave J selected.
  for (char bad : {'K', 'k', '@', '`', '1', '\0', '\xC1'}) tables.select(bad);
  EXPECT_EQ(tables.reccount(), 3);  // still J
  tables.select('B');
  EXPECT_EQ(tables.reccount(), 2);
  tables.close();
  EXPECT_FALSE(test::has_table(tables));
  tables.select('A');
  EXPECT_TRUE(test::has_table(tables));
  // Moves away from A first, so that finding ONE in A afterwards shows the reset by close_all and
  // not a selection left over.
  tables.select('C');
  tables.close_all();
  EXPECT_FALSE(test::has_table(tables));
  ASSERT_TRUE(tables.use("ONE").is_ok());  // close_all selected A again
  tables.select('A');
  EXPECT_EQ(tables.reccount(), 1);
  tables.select('B');
  EXPECT_FALSE(test::has_table(tables));
}

TEST_F(TablesTest, Navigation) {
  struct Step {
    const char* op;  // 'g'o or 's'kip
    int64_t n;
    int64_t recno;
    bool eof;
  };
  // Each step starts where the one before it ended. In this table of 3 records positions are held
  // between 1 and 4, where 4 is the end of file: skipping on from there stays at 4, and skipping
  // back 1 gives 3. Adding INT64_MAX to record 1 would overflow, so skip has to limit the distance
  // before it adds.
  const Step steps[] = {
      {"skip", 1, 2, false},        {"skip", 1, 3, false},         {"skip", 1, 4, true},
      {"skip", 1, 4, true},         {"skip", -1, 3, false},        {"skip", -5, 1, false},
      {"skip", 0, 1, false},        {"go", 3, 3, false},           {"go", 4, 4, true},
      {"go", 99, 4, true},          {"go", 0, 1, false},           {"go", -2, 1, false},
      {"skip", INT64_MAX, 4, true}, {"skip", INT64_MIN, 1, false},
  };
  write_table("T.DBF", kFields, 3);
  Tables tables;
  EXPECT_TRUE(tables.eof());  // nothing open
  EXPECT_EQ(tables.recno(), 0);
  // With no table open this must simply do nothing.
  tables.skip(1);
  ASSERT_TRUE(tables.use("T").is_ok());
  EXPECT_EQ(tables.recno(), 1);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.op) + " " + std::to_string(s.n));
    if (s.op[0] == 'g') {
      tables.go(s.n);
    } else {
      tables.skip(s.n);
    }
    EXPECT_EQ(tables.recno(), s.recno);
    EXPECT_EQ(tables.eof(), s.eof);
  }

  write_table("EMPTY.DBF", kFields, 0);
  ASSERT_TRUE(tables.use("EMPTY").is_ok());
  EXPECT_TRUE(tables.eof());
  // The end of file lies one past the last record, so with 0 records it is 1, and skipping back
  // cannot leave it.
  EXPECT_EQ(tables.recno(), 1);
  tables.skip(-1);
  EXPECT_EQ(tables.recno(), 1);
}

TEST_F(TablesTest, FieldValuesOfTheCurrentRecord) {
  test::write_bytes(
      "T.DBF", encode_dbf(kFields, {{"Widget", "42", "19.99", "T"}, {"Gadget", "-7", "", "F"}}));
  Tables tables;
  ASSERT_TRUE(tables.use("T").is_ok());
  // Text keeps the blanks that fill the field to its 10 bytes, and field names match in any case.
  EXPECT_EQ(tables.field_text("NAME"), "Widget    ");
  EXPECT_EQ(tables.field_text("name"), "Widget    ");
  EXPECT_EQ(tables.field_number("QTY"), 42);
  // 19.99 is cut to 19, not rounded.
  EXPECT_EQ(tables.field_number("Price"), 19);
  EXPECT_EQ(tables.field_text("NONE"), "");
  EXPECT_EQ(tables.field_number("NAME"), 0);
  tables.skip(1);
  EXPECT_EQ(tables.field_number("QTY"), -7);
  // The second record leaves PRICE blank, which reads as 0.
  EXPECT_EQ(tables.field_number("PRICE"), 0);
  EXPECT_EQ(tables.field_text("PAID"), "F");
  tables.skip(1);
  // Past the last record the text is empty, not 10 blanks.
  EXPECT_EQ(tables.field_text("NAME"), "");
  EXPECT_EQ(tables.field_number("QTY"), 0);
}

TEST_F(TablesTest, CopyStructureMakesAReadableScratchTable) {
  write_table("ORDERS.DBF",
              {{"NAME", 'C', 10, 0},
               {"PRICE", 'N', 8, 2},
               {"DUE", 'D', 8, 5},
               test::wide_char_field("REMARKS", 300)},
              12);
  Tables tables;
  // With no table open there is no structure to copy, and no scratch name is set.
  EXPECT_EQ(tables.copy_structure().text(), "Database error no dbf");
  EXPECT_EQ(tables.scratch_name(), "");
  ASSERT_TRUE(tables.use("ORDERS").is_ok());
  ASSERT_TRUE(tables.copy_structure().is_ok());
  EXPECT_EQ(tables.scratch_name(), "TEMP.DBF");
  EXPECT_EQ(tables.reccount(), 12);  // the viewed table stays current

  // use_scratch opens into the selected area, so B is chosen to keep ORDERS open in A.
  tables.select('B');
  ASSERT_TRUE(tables.use_scratch().is_ok());
  EXPECT_EQ(tables.reccount(), 4);
  std::vector<std::string> rows;
  for (tables.go_top(); !tables.eof(); tables.skip(1)) {
    rows.push_back(tables.field_text("FIELD_NAME") + "|" + tables.field_text("FIELD_TYPE") + "|" +
                   std::to_string(tables.field_number("FIELD_LEN")) + "|" +
                   std::to_string(tables.field_number("FIELD_DEC")));
  }
  // The 5 decimals stored for DUE become 0, as a date has none. REMARKS shows its two stored bytes
  // instead of its width: 300 = 1 * 256 + 44, hence 44 and 1.
  EXPECT_EQ(rows, (std::vector<std::string>{"NAME      |C|10|0", "PRICE     |N|8|2",
                                            "DUE       |D|8|0", "REMARKS   |C|44|1"}));
  // Read at once, the records are those the walk reads one field at a time.
  std::vector<std::string> read_once;
  for (const StructureRecord& r : tables.structure_records()) {
    read_once.push_back(std::string(r.name()) + "|" + r.field_type + "|" +
                        std::to_string(r.field_len) + "|" + std::to_string(r.field_dec));
  }
  EXPECT_EQ(read_once, rows);
  tables.close();
  EXPECT_TRUE(tables.structure_records().empty()) << "no table open";
  tables.erase_scratch();
  EXPECT_FALSE(exists("TEMP.DBF"));
  EXPECT_EQ(tables.scratch_name(), "");
  EXPECT_TRUE(exists("ORDERS.DBF"));
}

TEST_F(TablesTest, ViewingATableCalledTempLeavesItAlone) {
  write_table("TEMP.DBF", kFields, 2);
  const std::vector<uint8_t> bytes = read_bytes("TEMP.DBF");
  // Kept along with the bytes, since a file erased and written anew could have the same content.
  const FileIdentity id = identity("TEMP.DBF");
  {
    Tables tables;
    ASSERT_TRUE(tables.use("TEMP").is_ok());
    ASSERT_TRUE(tables.copy_structure().is_ok());
    // TEMP.DBF is taken by the viewed table, so the copy moves on to the next name.
    EXPECT_EQ(tables.scratch_name(), "TEMP1.DBF");
    tables.erase_scratch();
    EXPECT_FALSE(exists("TEMP1.DBF"));
    // Not erased here, so removing this copy falls to the destructor.
    ASSERT_TRUE(tables.copy_structure().is_ok());
  }  // the scratch table goes with the services
  EXPECT_FALSE(exists("TEMP1.DBF"));
  EXPECT_EQ(read_bytes("TEMP.DBF"), bytes);
  EXPECT_EQ(identity("TEMP.DBF"), id);
}

// One scratch table at a time: a second copy erases the first before it is made, so it
// takes the first one's name again and nothing of the first is left behind. (The
// program erases the copy at the end of every pass, so only these services can show it.)
TEST_F(TablesTest, ASecondCopyReplacesTheFirst) {
  write_table("T.DBF", kFields, 1);
  {
    Tables tables;
    ASSERT_TRUE(tables.use("T").is_ok());
    ASSERT_TRUE(tables.copy_structure().is_ok());
    ASSERT_TRUE(tables.copy_structure().is_ok());
    EXPECT_EQ(tables.scratch_name(), "TEMP.DBF");
    EXPECT_FALSE(exists("TEMP1.DBF"));
  }
  EXPECT_FALSE(exists("TEMP.DBF"));
}

TEST_F(TablesTest, EraseSparesAFileThatReplacedTheScratchTable) {
  write_table("T.DBF", kFields, 1);
  Tables tables;
  ASSERT_TRUE(tables.use("T").is_ok());
  ASSERT_TRUE(tables.copy_structure().is_ok());
  // From here the name TEMP.DBF belongs to a file the services did not make, so erasing by name
  // alone would destroy it.
  ASSERT_EQ(::unlink("TEMP.DBF"), 0);
  test::write_bytes("TEMP.DBF", {'n', 'e', 'w'});
  tables.erase_scratch();
  EXPECT_EQ(read_bytes("TEMP.DBF"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  tables.erase_scratch();  // nothing left to erase: no error either
}

// The scratch table holds another table's field names: only its owner may read it,
// whatever the umask allows.
TEST_F(TablesTest, ScratchTableIsPrivateEvenUnderAnEmptyUmask) {
  write_table("T.DBF", kFields, 1);
  ASSERT_EQ(::chmod("T.DBF", 0644), 0);
  Tables tables;
  ASSERT_TRUE(tables.use("T").is_ok());
  // The umask holds for the whole process, so it is put back before the first assertion that could
  // leave the test.
  const mode_t mask = ::umask(0);
  const Status copied = tables.copy_structure();
  ::umask(mask);
  ASSERT_TRUE(copied.is_ok());
  struct stat st {};
  ASSERT_EQ(::lstat("TEMP.DBF", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The source table is 0644, so this mode cannot have been taken over from it.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Read back through the descriptor it was written with: a file put under its name in
// between is never taken for the structure, and is not erased either.
TEST_F(TablesTest, ScratchTableReplacedByNameStillShowsItsOwnFields) {
  write_table("T.DBF", kFields, 1);
  write_table("STRANGER.DBF", {{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}}, 7);
  const std::vector<uint8_t> stranger = read_bytes("STRANGER.DBF");
  Tables tables;
  ASSERT_TRUE(tables.use("T").is_ok());
  ASSERT_TRUE(tables.copy_structure().is_ok());
  // Takes over the name in one step. The scratch file has no name left but can still be read
  // through its open descriptor.
  ASSERT_EQ(::rename("STRANGER.DBF", "TEMP.DBF"), 0);
  tables.select('B');
  ASSERT_TRUE(tables.use_scratch().is_ok());
  // One record for each field of T; a count of 7 would mean the stranger had been read.
  EXPECT_EQ(tables.reccount(), 4);
  std::vector<std::string> names;
  for (tables.go_top(); !tables.eof(); tables.skip(1)) {
    names.push_back(tables.field_text("FIELD_NAME"));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"NAME      ", "QTY       ", "PRICE     ", "PAID      "}));
  tables.close();
  tables.erase_scratch();
  EXPECT_EQ(read_bytes("TEMP.DBF"), stranger);
}

// The structure summary walks the scratch table twice: it is read from the file once,
// in one call, and every pass after that costs no read at all.
TEST_F(TablesTest, ScratchTableIsReadInOneCall) {
  std::vector<DbfField> fields;
  for (int i = 0; i < 40; ++i) fields.push_back({"F" + std::to_string(i), 'N', 5, 0});
  write_table("T.DBF", fields, 1);
  Tables tables;
  ASSERT_TRUE(tables.use("T").is_ok());
  ASSERT_TRUE(tables.copy_structure().is_ok());
  tables.select('B');
  // Counted after the copy is written and before it is opened, so the difference covers the
  // loading and both passes.
  const std::optional<test::ReadCount> before = test::reads_so_far();
  if (!before) GTEST_SKIP() << "no /proc/self/io";
  ASSERT_TRUE(tables.use_scratch().is_ok());
  int64_t sum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (tables.go_top(); !tables.eof(); tables.skip(1)) {
      sum += tables.field_number("FIELD_LEN") +
             static_cast<int64_t>(tables.field_text("FIELD_TYPE").size());
    }
  }
  const std::optional<test::ReadCount> after = test::reads_so_far();
  ASSERT_TRUE(after);
  // Two passes over 40 records, each adding the length 5 and the single character of the type:
  // 480.
  EXPECT_EQ(sum, 2 * 40 * (5 + 1));
  // The prefix, four descriptors and the terminator make 161 bytes; 40 records of 18 bytes and the
  // end-of-file byte bring the file to 882.
  const uint64_t scratch_size = 32 + 4 * 32 + 1 + 40 * 18 + 1;
  // The pair holds the bytes read and the number of calls, so a second read of any size would fail
  // the test.
  EXPECT_EQ(test::read_between(*before, *after), std::make_pair(scratch_size, uint64_t{1}));
}

TEST_F(TablesTest, UseScratchWithoutOneIsNoDbf) {
  write_table("T.DBF", kFields, 1);
  Tables tables;
  EXPECT_EQ(tables.use_scratch().text(), "Database error no dbf");
  ASSERT_TRUE(tables.use("T").is_ok());
  ASSERT_TRUE(tables.copy_structure().is_ok());
  tables.erase_scratch();
  EXPECT_EQ(tables.use_scratch().text(), "Database error no dbf");
  // T was open in this area, so a failed use_scratch closes what was there, as a failed use()
  // does.
  EXPECT_FALSE(test::has_table(tables));
}

TEST_F(TablesTest, CopyIntoReadOnlyDirectoryIsDosError5) {
  write_table("T.DBF", kFields, 1);
  // Mode 0555 still lets T.DBF be found and read but allows no new file in the folder.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int result = test::run_in_child(
      [&] {
        Tables tables;
        // 10 tells a table that would not open apart from a copy that ended the wrong way, which
        // returns 1.
        if (!tables.use("T").is_ok()) return 10;
        const Status s = tables.copy_structure();
        return s.text() == "DOS error 5, TEMP.DBF" && tables.scratch_name().empty() ? 0 : 1;
      },
      true);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(exists("TEMP.DBF"));
}

}  // namespace
}  // namespace tabscope
