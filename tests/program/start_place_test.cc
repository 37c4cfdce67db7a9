/*
 * A temporary folder is filled with tables, folders, links and a FIFO, and find_start_place must
 * split each path into a folder and a table name or give the exact reason why it cannot.
 * enter_start_place is then tested on its own for changing the working directory.
 */
#include "program/start_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::TempDir;
using test::write_bytes;
using test::write_table;

TEST(StartPlace, FoldersAndTablesByTheirPath) {
  TempDir dir;
  write_table(dir.file("ORDERS.DBF"), {{"NO", 'N', 8}}, 1);
  // "plain" exists both with and without the extension, to show that the ".DBF" file is chosen
  // even though the exact name is there. "bare" below has no such partner and is refused.
  write_table(dir.file("plain"), {{"NO", 'N', 8}}, 1);
  write_table(dir.file("plain.DBF"), {{"NO", 'N', 8}}, 1);
  write_table(dir.file("bare"), {{"NO", 'N', 8}}, 1);
  ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
  // A folder with a table's extension: what the entry is decides, not how it is named.
  ASSERT_EQ(::mkdir(dir.file("X.DBF").c_str(), 0755), 0);
  // Opening a FIFO to read normally waits for a writer, so a lookup that opened it before checking
  // its type would hang here.
  ASSERT_EQ(::mkfifo(dir.file("PIPE.DBF").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("SUB", dir.file("LINK").c_str()), 0);
  // The result keeps the link's own name, TO.DBF, rather than its target's.
  ASSERT_EQ(::symlink("ORDERS.DBF", dir.file("TO.DBF").c_str()), 0);
  const std::string d = dir.path();
  struct Case {
    std::string path;
    StartPlace place;  // folder and table, when it is a place
    std::string error = "";
  };
  // Letter case is ignored only when looking for tables: "orders.dbf" finds ORDERS.DBF, but
  // "x.dbf" does not find the folder X.DBF, nor "pipe" the FIFO PIPE.DBF. With the exact case, the
  // FIFO is found and named as the reason.
  const Case cases[] = {
      {d, {d, ""}},
      {d + "/", {d + "/", ""}},
      {d + "/SUB", {d + "/SUB", ""}},
      {d + "/LINK", {d + "/LINK", ""}},
      {d + "/X.DBF", {d + "/X.DBF", ""}},
      {d + "/ORDERS.DBF", {d, "ORDERS.DBF"}},
      {d + "/orders.dbf", {d, "ORDERS.DBF"}},
      {d + "/orders", {d, "ORDERS.DBF"}},
      {d + "/Orders", {d, "ORDERS.DBF"}},
      {d + "/TO.DBF", {d, "TO.DBF"}},
      // A name without extension is a table with ".DBF", as the screens open it.
      {d + "/plain", {d, "plain.DBF"}},
      {d + "/bare", {}, "not a folder, and there is no table " + d + "/bare.DBF"},
      {d + "/x.dbf", {}, "no such file or directory"},
      {d + "/x", {}, "no such file or directory, nor " + d + "/x.DBF"},
      {d + "/PIPE.DBF", {}, "a FIFO, not a folder or a regular file"},
      {d + "/pipe", {}, "no such file or directory, nor " + d + "/pipe.DBF"},
      {d + "/PIPE", {}, "a FIFO, not a regular file"},  // PIPE.DBF, ".DBF" added
      {"/dev/null", {}, "a device, not a folder or a regular file"},
      {d + "/MISSING", {}, "no such file or directory, nor " + d + "/MISSING.DBF"},
      {d + "/MISSING.DBF", {}, "no such file or directory"},
      {d + "/MISSING/", {}, "no such file or directory"},
      {d + "/ORDERS.DBF/x", {}, "a part of the path is not a directory"},
      {"", {}, "no such file or directory"},
  };
  for (const Case& c : cases) {
    const Result<StartPlace> r = find_start_place(c.path);
    EXPECT_EQ(r.status().reason(), c.error) << c.path;
    // A failed result holds no place to compare, so the case ends with its reason.
    if (!c.error.empty()) continue;
    ASSERT_TRUE(r.is_ok()) << c.path;
    EXPECT_EQ(r->folder, c.place.folder) << c.path;
    EXPECT_EQ(r->table, c.place.table) << c.path;
  }
}

TEST(StartPlace, ANameWithoutFolderIsInTheCurrentOne) {
  TempDir dir;
  write_table(dir.file("roads.dbf"), {{"NO", 'N', 8}}, 1);
  // Declared after dir, so it is destroyed first and the working directory is left before the
  // TempDir goes.
  test::ScopedChdir cd(dir.path());
  const Result<StartPlace> r = find_start_place("ROADS.DBF");
  ASSERT_TRUE(r.is_ok()) << r.status().reason();
  EXPECT_EQ(r->folder, ".");
  // The name comes back as the directory stores it, not as it was typed.
  EXPECT_EQ(r->table, "roads.dbf");
  // The root's only slash must survive; cutting it off as a trailing slash would leave no folder.
  EXPECT_EQ(find_start_place("/")->folder, "/");
}

TEST(StartPlace, EnteringMakesTheFolderTheWorkingOne) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
  test::ScopedChdir cd(dir.path());
  EXPECT_TRUE(enter_start_place({"SUB", ""}).is_ok());
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // getcwd returns a path with links resolved, so this equality relies on the temporary
  // directory's path containing none.
  EXPECT_EQ(std::string(here), dir.file("SUB"));
  EXPECT_EQ(enter_start_place({"MISSING", ""}).reason(), "no such file");
}

}  // namespace
}  // namespace tabscope
