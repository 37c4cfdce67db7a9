// Whole passes of the real program over one table: the heading, every field line and the
// summary line read back cell by cell with their colours, in each layout, over three
// pages with their key waits, and on a monochrome terminal.
#include <gtest/gtest.h>

#include "e2e/program_run.h"

namespace tabscope::e2e {
namespace {

// `n` fields named FIELD_1 ... cycling through the five types.
std::vector<ShownField> numbered_fields(int n) {
  static const ShownField kKinds[] = {
      {"", 'C', 20}, {"", 'N', 12, 2}, {"", 'L', 1}, {"", 'D', 8}, {"", 'M', 10}};
  std::vector<ShownField> fields;
  for (int k = 0; k < n; ++k) {
    fields.push_back(kKinds[k % 5]);
    fields.back().name = "FIELD_" + std::to_string(k + 1);
  }
  return fields;
}

// Every type, a character field of 300 bytes (length byte 44, high byte 1) that counts
// whole in "Bytes Used", and names of every length.
const std::vector<ShownField> kContacts = {
    {"NAME", 'C', 24},     {"BALANCE", 'N', 10, 2}, {"ACTIVE", 'L', 1},
    {"LAST_CALL", 'D', 8}, {"NOTES", 'M', 10},      {"REMARK", 'C', 44, 1},
    {"X", 'N', 3},         {"ABCDEFGHIJ", 'C', 1},  {"COUNT", 'N', 19, 18},
};

// A record of more than 9999 bytes: twelve character fields of 1000 bytes.
std::vector<ShownField> wide_fields() {
  std::vector<ShownField> fields;
  for (int k = 1; k <= 12; ++k) fields.push_back({"TEXT" + std::to_string(k), 'C', 232, 3});
  return fields;
}

// A header that counts a million records (more than the summary's six places).
test::DbfOddities million_records() {
  test::DbfOddities odd;
  odd.record_count = 1000000;
  return odd;
}

struct LayoutCase {
  const char* name;
  std::vector<ShownField> fields;
  uint32_t records;
  Scheme scheme = kColorScheme;
  test::DbfOddities odd = {};
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramLayouts : public ProgramTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ProgramLayouts, ShowEveryPageThenTheSummaryAndTheQuestion) {
  const LayoutCase& c = GetParam();
  add_table("OTHER.DBF", {{"A", 'C', 1}});
  const ShownTable table = add_table("VIEWED.DBF", c.fields, c.records, true, c.odd);
  ASSERT_TRUE(start(c.scheme));
  choose("VIEWED.DBF");
  const int pages = pages_of(static_cast<int>(c.fields.size()));
  for (int page = 1; page <= pages; ++page) {
    ASSERT_TRUE(wait_for_screen(pty(), structure_screen(c.scheme, table, page), c.scheme.look))
        << "page " << page;
    if (page < pages) pty().send(" ");
  }
  pty().send("n");
  expect_exit(0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramLayouts,
    ::testing::Values(LayoutCase{"NoFields", {}, 0}, LayoutCase{"OneColumn", kContacts, 3},
                      LayoutCase{"OneColumnOverNineThousandBytes", wide_fields(), 0},
                      LayoutCase{"TwoColumns", numbered_fields(30), 12},
                      LayoutCase{"ThreeColumnsMillionRecords", numbered_fields(40), 2, kColorScheme,
                                 million_records()},
                      LayoutCase{"ThreePages", numbered_fields(120), 7},
                      LayoutCase{"MoreFieldsThanThreePagesHold", numbered_fields(170), 2},
                      LayoutCase{"OneColumnMonochrome", kContacts, 3, kMonoScheme},
                      LayoutCase{"TwoPagesMonochrome", numbered_fields(60), 3, kMonoScheme}),
    [](const auto& info) { return std::string(info.param.name); });

using ProgramFieldNames = ProgramTest;

TEST_F(ProgramFieldNames, AreShownInUpperCase) {
  add_table("LOWER.DBF", {{"price", 'N', 8, 2}, {"Name_1", 'C', 5}, {"when", 'D', 8}}, 1);
  ASSERT_TRUE(start());
  pty().key(Key::kEnter);
  const ShownTable shown = {
      "LOWER.DBF", {{"PRICE", 'N', 8, 2}, {"NAME_1", 'C', 5}, {"WHEN", 'D', 8}}, 1};
  EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, shown, 1), Look::kColor));
  pty().send("n");
  expect_exit(0);
}

using ProgramMemoFiles = ProgramTest;

TEST_F(ProgramMemoFiles, AreFoundInAnyCase) {
  const std::vector<ShownField> fields = {{"ID", 'N', 4}, {"TEXT", 'M', 10}};
  const std::pair<std::string, std::string> kTables[] = {{"lower.dbf", "lower.dbt"},
                                                         {"Mixed.dbf", "mIXED.dBt"}};
  for (const auto& [table, memo] : kTables) {
    add_table(table, fields, 1, /*with_memo_file=*/false);
    tabscope::test::write_bytes(dir() + "/" + memo, test::encode_dbt({"a memo"}));
  }
  ASSERT_TRUE(start());
  for (const auto& [table, memo] : kTables) {
    choose(table);
    EXPECT_TRUE(
        wait_for_screen(pty(), structure_screen(kColorScheme, {table, fields, 1}, 1), Look::kColor))
        << memo;
    pty().send("y");
    ASSERT_TRUE(
        wait_for_screen(pty(), picker_screen(kColorScheme, dbf_names(dir()), 0, 0), Look::kColor));
  }
  pty().key(Key::kEscape);
  expect_exit(0);
}

using ProgramPaging = ProgramTest;

TEST_F(ProgramPaging, AKeyTypedAheadEndsThePageWaitAtOnce) {
  const ShownTable table = add_table("MANY.DBF", numbered_fields(120), 1);
  ASSERT_TRUE(start());
  pty().send("\r ");  // the blank is read by the first page's wait
  EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 2), Look::kColor));
  pty().send("x");
  EXPECT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 3), Look::kColor));
  pty().send("n");
  expect_exit(0);
}

}  // namespace
}  // namespace tabscope::e2e
