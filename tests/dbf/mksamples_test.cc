// The demo folder that `make demo` shows: every table opens and has the promised fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "dbf/tables.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::ScopedChdir;
using test::TempDir;

// Turns the wait status of std::system into the command's exit code; a shell that was killed or
// could not be started gives -1.
int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Mksamples, MakesTheDemoTables) {
  TempDir dir;
  const std::string tool = std::string(TABSCOPE_TOOLS_DIR) + "/mksamples";
  ASSERT_EQ(run(tool + " " + dir.file("demo")), 0);
  // The tables are opened by bare name, so the demo folder has to be the current one.
  ScopedChdir in(dir.file("demo"));
  const std::pair<const char*, int> tables_and_fields[] = {
      {"CONTACTS", 7}, {"ORDERS", 25}, {"EMPLOYEE", 45}, {"PARCELS", 120}};
  for (const auto& [name, fields] : tables_and_fields) {
    SCOPED_TRACE(name);
    Tables tables;
    ASSERT_TRUE(tables.use(name).is_ok());
    EXPECT_GT(tables.reccount(), 0);
    // The structure copy has one record per field, so its record count, read in area B, must equal
    // the table's field count.
    ASSERT_TRUE(tables.copy_structure().is_ok());
    tables.select('B');
    ASSERT_TRUE(tables.use(tables.scratch_name()).is_ok());
    EXPECT_EQ(tables.reccount(), fields);
    std::set<std::string> types;
    for (; !tables.eof(); tables.skip(1)) types.insert(tables.field_text("FIELD_TYPE"));
    // Seven fields marks CONTACTS, the one table whose set of types is checked exactly.
    if (fields == 7) {
      EXPECT_EQ(types, (std::set<std::string>{"C", "D", "L", "M", "N"}));
    }
  }
  // It never writes over a folder it made before.
  EXPECT_EQ(run(tool + " " + dir.file("demo") + " 2>/dev/null"), 1);
  EXPECT_EQ(run(tool + " 2>/dev/null"), 2);
}

}  // namespace
}  // namespace tabscope
