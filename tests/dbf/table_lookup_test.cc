#include "dbf/table_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

TEST(TableLookup, AsGivenWithItsExtensionElseInAnyCase) {
  test::TempDir dir;
  test::write_bytes(dir.file("Orders.Dbf"), {});
  test::write_bytes(dir.file("roads.DBF"), {});
  test::write_bytes(dir.file("plain"), {});
  ASSERT_EQ(::mkdir(dir.file("SUB.DBF").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.file("PIPE.DBF").c_str(), 0644), 0);
  const std::string d = dir.path() + "/";
  struct Case {
    std::string name, found;
  };
  const Case cases[] = {
      {d + "Orders.Dbf", d + "Orders.Dbf"},
      {d + "ORDERS.DBF", d + "Orders.Dbf"},
      {d + "orders", d + "Orders.Dbf"},
      {d + "roads", d + "roads.DBF"},  // as given with ".DBF"
      {d + "SUB.DBF", d + "SUB.DBF"},  // something is there: opening it says what
      {d + "sub.dbf", ""},             // but in another case only a regular file counts
      {d + "PIPE.DBF", d + "PIPE.DBF"},
      {d + "pipe", ""},
      {d + "plain", ""},  // no plain.DBF
      {d + "gone.dbf", ""},
      {d + "gone/x.dbf", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(find_table_file(c.name).file, c.found) << c.name;
}

}  // namespace
}  // namespace tabscope
