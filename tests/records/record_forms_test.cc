/*
 * Checks the text of a record written as CSV and as JSON lines. One test feeds single fields to
 * append_csv_field; the other encodes a one-record table in memory, decodes it and hands the same
 * decoder to a writer of either form. The header is decoded first, as it gives the decoder its
 * columns and the record its place.
 */
#include "records/record_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "records/csv_form.h"
#include "support/dialect_table.h"

namespace tabscope {
namespace {

TEST(CsvForm, QuotesOnlyWhatNeedsIt) {
  // A comma, a quote, CR or LF brings on the quotes; a tab, outer blanks and an empty field do
  // not.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"}, {"", ""},
      {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"cr\rlf\n", "\"cr\rlf\n\""}, {" spaced ", " spaced "},
      {"tab\there", "tab\there"},
  };
  for (const auto& [field, csv] : cases) {
    std::string out;
    append_csv_field(field, out);
    EXPECT_EQ(out, csv) << field;
  }
}

// Both forms over the same record: the header row, _deleted first in CSV and second in
// JSON, names that need escaping, and each kind of value.
TEST(RecordForms, BothFormsOfOneRecord) {
  test::DialectTable t;
  t.fields = {{"A\"B", 'C', 4}, {"N", 'N', 3}, {"L", 'L', 1}, {"D", 'D', 8}};
  t.records = 1;
  // The blank date comes out as nothing after CSV's last comma and as null in JSON.
  t.cells = {{"x\ty", " 12", "F", ""}};
  t.flags = {'*'};
  const std::vector<uint8_t> file = test::encode_table(t);
  const Result<TableHeader> h = decode_table_header(file, file.size());
  RecordDecoder d(*h, "cp437", nullptr);
  d.decode(std::span(file).subspan(h->header_length, h->record_length));
  const std::pair<RecordForm, std::string> cases[] = {
      {RecordForm::kCsv, "_deleted,\"A\"\"B\",N,L,D\ntrue,x\ty,12,false,\n"},
      {RecordForm::kJsonLines,
       "{\"_record\":7,\"_deleted\":true,\"A\\\"B\":\"x\\ty\",\"N\":12,\"L\":false,\"D\":null}\n"},
  };
  for (const auto& [form, text] : cases) {
    const auto writer = make_form_writer(form, true);
    std::string out;
    writer->begin(d.columns(), out);
    // The record number 7 appears in the JSON line alone.
    writer->record(7, d, out);
    EXPECT_EQ(out, text);
  }
}

}  // namespace
}  // namespace tabscope
