#include "dbf/table_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabscope {
namespace {

// A dBASE III header of one character field per name, language driver `driver`.
TableSurvey survey_of(const std::vector<std::string>& stored, uint8_t driver) {
  TableSurvey t;
  t.header.language_driver = driver;
  for (const std::string& name : stored) {
    TableField f;
    f.stored_name = name;
    f.length = 1;
    f.size = 1;
    t.header.fields.push_back(f);
  }
  finish_survey(t, "T.DBF", 0, {}, {}, Status::ok());
  return t;
}

// Names that are all ASCII are shown as stored and kept nowhere else; one that is not
// has every name decoded, in the table's code page.
TEST(TableSurvey, NamesAreShownDecodedOrAsStored) {
  const struct {
    std::vector<std::string> stored;
    uint8_t driver;
    std::vector<std::string> shown;
    bool decoded;
  } cases[] = {
      {{"ID", "name", "N_2"}, 0x57, {"ID", "name", "N_2"}, false},
      {{}, 0x00, {}, false},
      {{"ID", "NAM\xE9"}, 0x57, {"ID", "NAM\u00E9"}, true},  // cp1252
      {{"NAM\xE9", "ID"}, 0x00, {"NAM\u0398", "ID"}, true},  // cp437
      {{"\x82\xA0", "A"}, 0x13, {"\u3042", "A"}, true},      // cp932
  };
  for (const auto& c : cases) {
    const TableSurvey t = survey_of(c.stored, c.driver);
    EXPECT_EQ(t.names.size(), c.decoded ? c.stored.size() : 0) << c.shown.size();
    for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(t.name(i), c.shown[i]) << i;
  }
}

// The problems name the fields as shown, whichever way they were found.
TEST(TableSurvey, ProblemsNameTheFieldsAsShown) {
  const TableSurvey ascii = survey_of({"ID", "id"}, 0x57);
  const TableSurvey decoded = survey_of({"N\xE9", "n\xE9"}, 0x57);
  ASSERT_FALSE(ascii.problems.empty());
  ASSERT_FALSE(decoded.problems.empty());
  EXPECT_EQ(ascii.problems.back().text, "field 2 id has the name of field 1 ID");
  EXPECT_EQ(decoded.problems.back().text, "field 2 n\u00E9 has the name of field 1 N\u00E9");
}

}  // namespace
}  // namespace tabscope
