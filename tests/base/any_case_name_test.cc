/*
 * Looks up paths in a temporary folder to pin down what find_in_any_case returns: the last
 * component as the disk spells it, behind the folder part exactly as the caller wrote it, or an
 * empty string when nothing fits.
 */
#include "base/any_case_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

TEST(AnyCaseName, FindsTheEntryThatMatchesInAnyCase) {
  test::TempDir dir;
  test::write_bytes(dir.file("Roads.Dbf"), {1});
  test::write_bytes(dir.file("n\xc3\xa4me.dbf"), {1});
  ASSERT_EQ(::mkdir(dir.file("Sub").c_str(), 0755), 0);
  test::write_bytes(dir.file("Sub/a.DBT"), {1});
  const std::string d = dir.path() + "/";
  struct Case {
    std::string path, found;
  };
  const Case cases[] = {
      {d + "ROADS.DBF", d + "Roads.Dbf"},
      {d + "roads.dbf", d + "Roads.Dbf"},
      {d + "Sub/A.dbt", d + "Sub/a.DBT"},
      {d + "SUB/a.DBT", ""},                           // the folder part is taken as given
      {d + "N\xc3\xa4ME.DBF", d + "n\xc3\xa4me.dbf"},  // only ASCII letters fold
      {d + "N\xc3\x84ME.DBF", ""},
      {d + "ROADS.DB", ""},
      {d, ""},
      {d + "MISSING/ROADS.DBF", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(find_in_any_case(c.path), c.found) << c.path;
  // A bare name is searched for in the current folder and comes back bare, so the test has to move
  // there first.
  test::ScopedChdir cd(dir.path());
  EXPECT_EQ(find_in_any_case("roads.DBF"), "Roads.Dbf");
}

}  // namespace
}  // namespace tabscope
