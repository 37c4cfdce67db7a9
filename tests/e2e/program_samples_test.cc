// The demo folder: mksamples writes the sample tables, and the real program lists them
// and shows every one of them, page by page, as its file describes it.
#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

using ProgramSamples = ProgramTest;

TEST_F(ProgramSamples, EverySampleTableIsListedAndShown) {
  const PlainRun made = run_without_terminal({TABSCOPE_TOOLS_DIR "/mksamples", dir()});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::vector<std::string> names = dbf_names(dir());
  ASSERT_EQ(names.size(), 4u);

  ASSERT_TRUE(start());
  for (const std::string& name : names) {
    const ShownTable table = read_shown_table(dir() + "/" + name, name);
    choose(name);
    const int pages = pages_of(static_cast<int>(table.fields.size()));
    for (int page = 1; page <= pages; ++page) {
      ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, page), Look::kColor))
          << name << " page " << page;
      if (page < pages) pty().send(" ");
    }
    pty().send("y");
    ASSERT_TRUE(wait_for_screen(pty(), picker_screen(kColorScheme, names, 0, 0), Look::kColor));
  }
  pty().key(Key::kEscape);
  expect_exit(0);
}

}  // namespace
}  // namespace tabscope::e2e
