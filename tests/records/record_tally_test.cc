// The tally of record problems, fed by hand what the record decoder would say: counts,
// the first three records, one problem per code and field, and the judgements over a
// whole column (column_shift) and the whole table (encoding).
#include "records/record_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabscope {
namespace {

const std::vector<TallyField> kFields = {{'C', false}, {'N', true}, {'D', true}, {'L', true}};

std::string make(const char* s) {
  return s;
}

TEST(RecordTally, CountsRecordsDeletionsAndBadFlagsByteByByte) {
  RecordTally tally(kFields, {});
  const std::vector<uint8_t> flags = {0x20, 0x2A, 0x1A, 0x20, 0x00, 0x1A, 0x2A, 0x1A};
  for (std::size_t i = 0; i < flags.size(); ++i) tally.record(i + 1, flags[i]);
  const RecordCheck c = tally.finish();
  EXPECT_EQ(c.records_read, 8u);
  EXPECT_EQ(c.deleted_records, 2u);
  ASSERT_EQ(c.problems.size(), 1u);
  const TalliedProblem& p = c.problems[0];
  EXPECT_EQ(p.code, RecordCode::kDeletionFlag);
  EXPECT_FALSE(p.field.has_value());
  EXPECT_EQ(p.count, 4u);
  EXPECT_EQ(p.records, (std::vector<uint64_t>{3, 5, 6}));
  EXPECT_EQ(p.text,
            "a record's first byte is 00h, 1Ah (an end-of-file mark inside the records), "
            "neither 20h (live) nor 2Ah (deleted)");
}

TEST(RecordTally, OneProblemPerCodeAndFieldWithTheFirstCasesText) {
  RecordTally tally(kFields, {});
  int texts_made = 0;
  for (uint64_t r = 1; r <= 1000; ++r) {
    tally.record(r, 0x20);
    tally.value(1, r, ValueVerdict::kValid);
    if (r % 100 == 7) {
      tally.problem(RecordCode::kDate, 2, r, "20241340", [&] {
        ++texts_made;
        return "\"20241340\" in record " + std::to_string(r);
      });
    } else {
      tally.value(2, r, ValueVerdict::kValid);
    }
    tally.value(3, r, r % 2 ? ValueVerdict::kNull : ValueVerdict::kOverflow);
  }
  const RecordCheck c = tally.finish();
  EXPECT_EQ(texts_made, 1);
  EXPECT_EQ(c.overflow_values, 500u);
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_EQ(c.problems[0].code, RecordCode::kDate);
  EXPECT_EQ(c.problems[0].field, 2u);
  EXPECT_EQ(c.problems[0].count, 10u);
  EXPECT_EQ(c.problems[0].records, (std::vector<uint64_t>{7, 107, 207}));
  EXPECT_EQ(c.problems[0].text, "\"20241340\" in record 7");
}

// A typed column with no valid value is shifted from 10 values on; below that, or with
// one valid value among them, its own problems stand.
TEST(RecordTally, ColumnShiftOnlyFromTenValuesNoneValid) {
  struct Case {
    int bad;
    int valid;
    int nulls;
    RecordCode expected;
  };
  const std::vector<Case> cases = {
      {10, 0, 5, RecordCode::kColumnShift},
      {9, 0, 50, RecordCode::kNumber},
      {96, 1, 0, RecordCode::kNumber},
  };
  for (const Case& k : cases) {
    RecordTally tally(kFields, {});
    uint64_t r = 0;
    for (int i = 0; i < k.nulls; ++i) tally.value(1, ++r, ValueVerdict::kNull);
    for (int i = 0; i < k.bad; ++i) {
      tally.problem(RecordCode::kNumber, 1, ++r, "0          85097.289",
                    [] { return make("not a number"); });
    }
    for (int i = 0; i < k.valid; ++i) tally.value(1, ++r, ValueVerdict::kValid);
    const RecordCheck c = tally.finish();
    ASSERT_EQ(c.problems.size(), 1u) << k.bad;
    const TalliedProblem& p = c.problems[0];
    EXPECT_EQ(p.code, k.expected) << k.bad;
    EXPECT_EQ(p.count, static_cast<uint64_t>(k.bad));
    EXPECT_EQ(p.records.front(), static_cast<uint64_t>(k.nulls + 1));
    if (k.expected == RecordCode::kColumnShift) {
      EXPECT_EQ(p.text,
                "none of its 10 values is a number (the first: \"0          85097.289\"): the "
                "field's bytes do not hold its type, and the header's offsets may not match "
                "the records");
    }
  }
}

TEST(RecordTally, Utf8UnderTheDefaultCodePageIsOneTableWideProblem) {
  struct Case {
    std::vector<std::string> texts;
    TallyEncoding encoding;
    bool reported;
  };
  const std::vector<Case> cases = {
      // Padded as a C value lies in its record: the sentence shows the text alone.
      {{"plain", std::string("Z\xC3\xBCrich  \0\0", 11), "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
       {.default_cp437 = true},
       true},
      // One value that is not UTF-8 says the table is in some 8-bit code page after all.
      {{"Z\xC3\xBCrich", "Z\x81rich"}, {.default_cp437 = true}, false},
      {{"plain", "ascii"}, {.default_cp437 = true}, false},
      // A code page the table names is not second-guessed.
      {{"Z\xC3\xBCrich"}, {}, false},
  };
  for (const Case& k : cases) {
    RecordTally tally(kFields, k.encoding);
    // Two texts in each record: the last record holds one value of UTF-8 beside another.
    for (std::size_t i = 0; i < k.texts.size(); ++i)
      tally.text(0, std::min<uint64_t>(i + 1, 3), k.texts[i]);
    const RecordCheck c = tally.finish();
    ASSERT_EQ(c.problems.size(), k.reported ? 1u : 0u) << k.texts.back();
    if (!k.reported) continue;
    EXPECT_EQ(c.problems[0].code, RecordCode::kEncoding);
    EXPECT_FALSE(c.problems[0].field.has_value());
    EXPECT_EQ(c.problems[0].count, 2u);
    EXPECT_EQ(c.problems[0].records, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(c.problems[0].text,
              "3 text values hold UTF-8 (the first: \"Z\xC3\xBCrich\"), but the table names no "
              "code page and reads as cp437: --encoding utf-8 reads it");
  }
}

TEST(RecordTally, TextThatIsNotUtf8InAUtf8TableIsNamedByField) {
  RecordTally tally(kFields, {.utf8 = true});
  tally.text(0, 4, "ok \xC3\xA9");
  tally.text(0, 5, "Z\xFCrich");
  tally.text(0, 5, "again \xFC");  // a second text of one record counts it once
  tally.text(0, 9, "\xFF");
  const RecordCheck c = tally.finish();
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_EQ(c.problems[0].code, RecordCode::kEncoding);
  EXPECT_EQ(c.problems[0].field, 0u);
  EXPECT_EQ(c.problems[0].count, 2u);
  EXPECT_EQ(c.problems[0].records, (std::vector<uint64_t>{5, 9}));
  EXPECT_EQ(c.problems[0].text,
            "the text \"Z\\xFCrich\" is not UTF-8, though the table's encoding is utf-8");
}

TEST(RecordTally, ProblemsComeRecordWideFirstThenByFieldAndCode) {
  RecordTally tally(kFields, {});
  tally.problem(RecordCode::kLogical, 3, 2, "X", [] { return make("l"); });
  tally.problem(RecordCode::kMemoPointer, 0, 2, "x", [] { return make("m"); });
  tally.problem(RecordCode::kNumber, 1, 1, "abc", [] { return make("n"); });
  tally.problem(RecordCode::kNullFlags, 1, 1, "", [] { return make("f"); });
  tally.record(1, 0x00);
  const RecordCheck c = tally.finish();
  std::vector<std::string> order;
  for (const TalliedProblem& p : c.problems) {
    order.push_back(std::string(record_code_name(p.code)) + "@" +
                    (p.field ? std::to_string(*p.field) : "-"));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"deletion_flag@-", "memo_pointer@0", "number@1",
                                             "null_flags@1", "logical@3"}));
}

}  // namespace
}  // namespace tabscope
