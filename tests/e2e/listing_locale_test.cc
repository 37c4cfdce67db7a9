// The listing's text forms through the real binary in a locale that is not UTF-8: a
// Latin-1 locale made here with localedef (LOCPATH), and the C locale. Names come out in
// the locale's characters where it has them and '?' elsewhere; JSON stays UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/listing_run.h"
#include "e2e/program_run.h"
#include "e2e/pty_terminal.h"
#include "support/dbf_fixture.h"
#include "support/dialect_table.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

TEST(ListingLocale, TextIsWrittenInTheLocalesCharacters) {
  TempDir dir;
  // "Û€" in UTF-8: C3 9B holds 9Bh, a CSI to an 8-bit terminal.
  test::write_dialect_table(dir.path(), "U.DBF",
                            {.fields = {{.name = "\xC3\x9B\xE2\x82\xAC", .type = 'C', .size = 4}}},
                            {}, "UTF-8");
  const test::ShellRun made =
      test::run_shell("localedef -i C -f ISO-8859-1 '" + dir.file("C.ISO-8859-1") + "' 2>&1");
  if (made.status != 0) GTEST_SKIP() << "no Latin-1 locale to be made: " << made.out;
  const struct {
    std::string locale;
    std::string field_line;
  } cases[] = {
      {"C.ISO-8859-1", "  1 \xDB?         C    4  0\n"},
      {"C", "  1 ??         C    4  0\n"},
      {"C.UTF-8", "  1 \u00DB\u20AC         C    4  0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::vector<std::string> env = {system_program("env"), "-C", dir.path(),
                                          "LOCPATH=" + dir.path(), "LC_ALL=" + c.locale};
    std::vector<std::string> list = env;
    list.insert(list.end(), {TABSCOPE_BIN, "--list", "U.DBF"});
    const PlainRun text = run_without_terminal(list);
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "U.DBF (dBASE III, utf-8)\n" + c.field_line +
                            "Bytes Used: 5  Plus 0 Memo Bytes  0 Records\n");
    std::vector<std::string> json = env;
    json.insert(json.end(), {TABSCOPE_BIN, "--json", "U.DBF"});
    EXPECT_NE(run_without_terminal(json).out.find("\"name\":\"\u00DB\u20AC\""), std::string::npos);
  }
}

}  // namespace
}  // namespace tabscope::e2e
