/*
 * Opens tables from real files in temporary folders and checks both parts of a failed Status: the
 * words for the screens in text() and the cause in reason(). In the main test each case prepares a
 * fresh folder with a lambda, then passes its file name through table_file_name to
 * TableFile::open. A table with a memo field opens only together with its memo file, so some cases
 * fail on the memo while the table itself is sound. The permission test does its opens in a child
 * process and gets the outcome back as a number.
 */
#include "dbf/table_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "dbf/dbase3_rule.h"
#include "dbf/memo_file.h"
#include "dbf/table_lookup.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::encode_dbt;
using test::TempDir;
using test::write_bytes;
using test::write_table;

// Both the input for write_table and the descriptors expected back from the table that opens.
const std::vector<DbfField> kTwo = {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}};

TEST(TableOpen, NameGetsDbfOnlyWithoutExtension) {
  // Only the last path component decides: dir.x/roads still gets .DBF. Any dot there keeps the
  // name as it is, even a trailing one (roads.) or a leading one (.hidden).
  const std::pair<const char*, const char*> cases[] = {
      {"roads", "roads.DBF"}, {"", ".DBF"},           {"roads.dbf", "roads.dbf"},
      {"a.b", "a.b"},         {"roads.", "roads."},   {"dir.x/roads", "dir.x/roads.DBF"},
      {"dir/a.b", "dir/a.b"}, {".hidden", ".hidden"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(table_file_name(in), out) << in;
}

struct OpenCase {
  std::string name;
  std::function<void(const TempDir&)> make;
  std::string open_name;  // relative to the folder
  std::string error;      // the screens' words ("" when it opens); @ is the folder
  std::string reason;     // @ is the folder
};

std::string in_dir(std::string text, const TempDir& dir) {
  // Replaces until no @ is left, so the folder's path must not contain one itself: the search
  // restarts from the beginning and would find it again without end.
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path());
  return text;
}

// The descriptors of an open table as the screens know its fields.
std::vector<DbfField> field_descriptors(const TableFile& t) {
  std::vector<DbfField> fields;
  for (const TableField& f : t.header().fields) {
    // Takes length and decimals_byte, not size and decimals, which the header decoder works out by
    // type: a C field storing 44 and 1 has the size 300.
    fields.push_back({dbase3_name(f), f.type, f.length, f.decimals_byte});
  }
  return fields;
}

// A Unix socket bound at `path`; it stays when the descriptor goes.
void make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so at least one zero from the initialization ends the path. A failed ASSERT
  // returns from this function only, and the calling case then goes on without its socket.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(TableOpen, OpeningGivesTheScreensWordsAndWhy) {
  // Declared ahead of the cases because the FoxPro lambda holds it by reference.
  // decode_table_header accepts version 30h, but opening the table refuses it.
  test::DbfOddities foxpro;
  foxpro.version = 0x30;
  const OpenCase cases[] = {
      {"a table", [](const TempDir& d) { write_table(d.file("T.DBF"), kTwo, 3); }, "T.DBF", "", ""},
      {"missing", [](const TempDir&) {}, "T.DBF", "DOS error 2, @/T.DBF", "no such file"},
      {"no extension gets .DBF", [](const TempDir&) {}, "T", "DOS error 2, @/T.DBF",
       "no such file"},
      {"a directory", [](const TempDir& d) { ::mkdir(d.file("T.DBF").c_str(), 0755); }, "T.DBF",
       "DOS error 5, @/T.DBF", "a directory, not a regular file"},
      {"a FIFO", [](const TempDir& d) { ::mkfifo(d.file("T.DBF").c_str(), 0644); }, "T.DBF",
       "DOS error 5, @/T.DBF", "a FIFO, not a regular file"},
      {"a device",
       [](const TempDir& d) { EXPECT_EQ(::symlink("/dev/null", d.file("T.DBF").c_str()), 0); },
       "T.DBF", "DOS error 5, @/T.DBF", "a device, not a regular file"},
      {"a socket", [](const TempDir& d) { make_socket(d.file("T.DBF")); }, "T.DBF",
       "DOS error 5, @/T.DBF", "a socket, not a regular file"},
      {"a symbolic link that loops",
       [](const TempDir& d) { EXPECT_EQ(::symlink("T.DBF", d.file("T.DBF").c_str()), 0); }, "T.DBF",
       "DOS error 31, @/T.DBF", "a symbolic link that loops"},
      {"a text file",
       [](const TempDir& d) {
         write_bytes(d.file("T.DBF"), {'h', 'i'});
       },
       "T.DBF", "Database error no dbf", "file of 2 bytes, too short for a header"},
      {"FoxPro", [&](const TempDir& d) { write_table(d.file("T.DBF"), kTwo, 0, foxpro); }, "T.DBF",
       "Database error no dbf", "version byte 30h"},
      {"a bad type",
       [](const TempDir& d) {
         // The first two fields are acceptable, so the reason has to count to the third, starting
         // from 1.
         write_table(d.file("T.DBF"), {{"A", 'C', 1, 0}, {"B", 'N', 2, 0}, {"PRICE", 'F', 8, 2}});
       },
       "T.DBF", "Database error field type", "field 3 PRICE has type F"},
      {"no memo file",
       [](const TempDir& d) {
         write_table(d.file("ROADS.DBF"), {{"NOTES", 'M', 10, 0}});
       },
       "ROADS.DBF", "DOS error 2, @/ROADS.DBT", "no memo file @/ROADS.DBT"},
      {"a memo file that is a directory",
       [](const TempDir& d) {
         write_table(d.file("ROADS.DBF"), {{"NOTES", 'M', 10, 0}});
         ::mkdir(d.file("ROADS.DBT").c_str(), 0755);
       },
       "ROADS.DBF", "DOS error 5, @/ROADS.DBT",
       "memo file @/ROADS.DBT: a directory, not a regular file"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    // table_file_name adds the extension before the open, which is why the case that asks for T
    // reports T.DBF.
    const Result<TableFile> t = TableFile::open(table_file_name(dir.file(c.open_name)));
    EXPECT_EQ(t.status().text(), in_dir(c.error, dir));
    EXPECT_EQ(t.status().reason(), in_dir(c.reason, dir));
    EXPECT_EQ(t.is_ok(), c.error.empty());
    // Only the first case opens, hence the fixed count of 3 and kTwo.
    if (t.is_ok()) {
      EXPECT_EQ(t->header().record_count, 3u);
      EXPECT_EQ(field_descriptors(*t), kTwo);
    }
  }
}

TEST(TableOpen, MemoFileIsNamedAsFound) {
  TempDir dir;
  write_table(dir.file("roads.dbf"), {{"NOTES", 'M', 10, 0}});
  // Stem and extension both differ in case from roads.dbf, so the memo file is found only if case
  // is ignored, and its name must come back as it is on disk.
  write_bytes(dir.file("Roads.Dbt"), test::encode_dbt({"memo"}));
  const Result<TableFile> opened = TableFile::open(dir.file("roads.dbf"));
  ASSERT_TRUE(opened.is_ok()) << opened.status().text();
  EXPECT_EQ(open_memo_file(dir.file("roads.dbf")).name, dir.file("Roads.Dbt"));
}

TEST(TableOpen, NotATableIsNoDbfWithWhy) {
  TempDir dir;
  write_bytes(dir.file("T.DBF"), {});
  const Result<TableFile> opened = TableFile::open(dir.file("T.DBF"));
  EXPECT_EQ(opened.status().text(), "Database error no dbf");
  EXPECT_EQ(opened.status().reason(), "file of 0 bytes, too short for a header");
}

TEST(TableOpen, UnreadableTablesAndMemoFilesArePermissionDenied) {
  TempDir dir;
  // The folder stays open to everyone for reading and searching, so a denial can come only from
  // the mode 0 of the files.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  write_table(dir.file("LOCKED.DBF"), kTwo);
  ASSERT_EQ(::chmod(dir.file("LOCKED.DBF").c_str(), 0), 0);
  write_table(dir.file("M.DBF"), {{"NOTES", 'M', 10, 0}});
  write_bytes(dir.file("M.DBT"), test::encode_dbt({"memo"}));
  ASSERT_EQ(::chmod(dir.file("M.DBT").c_str(), 0), 0);
  const int result = test::run_in_child(
      [&] {
        const Status locked = TableFile::open(dir.file("LOCKED.DBF")).status();
        const Status memo = TableFile::open(dir.file("M.DBF")).status();
        // The code is 5 for both, so only the reason tells a locked table from a locked memo file.
        // The result travels as a return value because a gtest failure recorded in a child process
        // would not reach the parent.
        const bool ok = locked.dos_code() == 5 && locked.reason() == "permission denied" &&
                        memo.dos_code() == 5 &&
                        memo.reason() == "memo file " + dir.file("M.DBT") + ": permission denied";
        return ok ? 0 : 1;
      },
      true);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tabscope
