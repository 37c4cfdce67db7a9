/*
 * Renders hand-built tables as JSON and checks the result both as raw text and as parsed values.
 * There are two routes: document_text joins the opening, separators, objects and end of a listing
 * through one reused writer, while table_json gives one table a fresh writer. Comparing the two
 * shows whether anything carries over from table to table. Json sorts its keys, so comparisons of
 * Json values say nothing about key order; that is checked on ordered_json or on the raw text.
 */
#include "listing/listing_json.h"

#include <gtest/gtest.h>

#include <sstream>

#include "listing/listed_fixture.h"

namespace tabscope {
namespace {

using Json = nlohmann::json;

using test::readable_table;
using test::unreadable_table;

// The document of `tables` as written, parsed back.
std::string document_text(const std::vector<ListedTable>& tables) {
  // One writer serves the whole document, so anything it kept from one table would show up in the
  // next.
  JsonTableWriter writer;
  std::string text = json_listing_begin();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // The separator depends on the index, because the first table has no table before it to be
    // parted from.
    text += json_listing_separator(i) + writer.write(tables[i]);
  }
  return text + json_listing_end(tables.size());
}

// Parsing throws on malformed text, so each test that comes through here also checks that the
// pieces join into valid JSON.
Json document(const std::vector<ListedTable>& tables) {
  return Json::parse(document_text(tables));
}

TEST(ListingJson, AReadableTableHasEveryKeyInOrder) {
  test::ScreensView h;
  h.version = 0x83;
  // The year counts from 1900, so 124 is 2024. The version 83h likewise comes out as the plain
  // number 131.
  h.last_update = {124, 5, 1};
  h.record_count = 12;
  h.header_length = 161;
  h.record_length = 331;
  // TEXT holds a wide character field: its decimals byte counts 256s of width, so 44 + 1 * 256 =
  // 300, which puts WHEN at offset 29 + 300 = 329. WHEN carries a decimals byte of 4 that must
  // come out as 0, since a date has no decimals.
  h.fields = {{"NAME", 'C', 10, 0},
              {"PRICE", 'N', 8, 2},
              {"NOTES", 'M', 10, 0},
              {"TEXT", 'C', 44, 1},
              {"WHEN", 'D', 8, 4}};
  // The first two differ in case from the field names, which shows that the object carries the
  // names as stored.
  h.stored_names = {"name", "Price", "NOTES", "TEXT", "WHEN"};
  ListedTable t = readable_table("ROADS.DBF", h);
  t.survey.memo_file = "ROADS.DBT";
  t.survey.memo_header = MemoHeader{512, 3};
  const std::string dumped = table_json(t).dump();
  EXPECT_TRUE(dumped.starts_with(R"({"file":"ROADS.DBF","ok":true,"version":131,)")) << dumped;
  // The bytes used are 1 + 10 + 8 + 300 + 8 = 327: one byte ahead of the first field, then each
  // field but the memo, whose 10 bytes are counted in memo_bytes instead.
  EXPECT_EQ(Json::parse(dumped), Json::parse(R"({
    "file": "ROADS.DBF", "ok": true, "version": 131, "last_update": "2024-05-01",
    "records": 12, "header_length": 161, "record_length": 331,
    "fields": [
      {"number": 1, "name": "name", "type": "C", "length": 10, "decimals": 0, "size": 10,
       "offset": 1, "flags": []},
      {"number": 2, "name": "Price", "type": "N", "length": 8, "decimals": 2, "size": 8,
       "offset": 11, "flags": []},
      {"number": 3, "name": "NOTES", "type": "M", "length": 10, "decimals": 0, "size": 10,
       "offset": 19, "flags": []},
      {"number": 4, "name": "TEXT", "type": "C", "length": 44, "decimals": 1, "size": 300,
       "offset": 29, "flags": []},
      {"number": 5, "name": "WHEN", "type": "D", "length": 8, "decimals": 0, "size": 8,
       "offset": 329, "flags": []}],
    "bytes_used": 327, "memo_bytes": 10, "memo_file": "ROADS.DBT",
    "dialect": "dBASE III", "language_driver": 0, "encoding": "cp437",
    "encoding_from": "default", "memo": {"file": "ROADS.DBT", "block_size": 512, "next_block": 3},
    "problems": [], "viewable": true, "view_error": null})"));
  // An ordered_json keeps the keys as they were written, which the comparison above cannot see.
  const auto keys = table_json(t);
  std::vector<std::string> order;
  for (const auto& [key, value] : keys.items()) order.push_back(key);
  EXPECT_EQ(order,
            (std::vector<std::string>{
                "file", "ok", "version", "last_update", "records", "header_length", "record_length",
                "fields", "bytes_used", "memo_bytes", "memo_file", "dialect", "language_driver",
                "encoding", "encoding_from", "memo", "problems", "viewable", "view_error"}));
}

TEST(ListingJson, WithoutMemoFieldsTheMemoFileIsNull) {
  test::ScreensView h;
  // The largest 32-bit count must come out unsigned; read as a signed number it would be -1.
  h.record_count = 0xFFFFFFFFu;
  const Json j = table_json(readable_table("E.DBF", h));
  EXPECT_TRUE(j["memo_file"].is_null());
  EXPECT_EQ(j["records"], 4294967295u);
  EXPECT_EQ(j["fields"], Json::array());
  EXPECT_EQ(j["bytes_used"], 1);
}

TEST(ListingJson, AnUnreadableTableHasTheReportsWordsAndWhy) {
  // The whole object is compared, so a failed table must have these four keys and none of the
  // header's, not even as null.
  const Json j = table_json(
      unreadable_table("ROADS.DBF", Status::dos(2, "ROADS.DBT"), "no memo file ROADS.DBT"));
  EXPECT_EQ(j, Json::parse(R"({"file": "ROADS.DBF", "ok": false,
    "error": "DOS error 2, ROADS.DBT", "reason": "no memo file ROADS.DBT"})"));
}

TEST(ListingJson, LastUpdateIsADayOfTheCalendarOrNothing) {
  // Leap years follow the Gregorian rule: 2000 has a 29 February, being divisible by 400, but 1900
  // has none. A year byte of 0 is still a valid year, as 1900-01-01 shows, so an all-zero date
  // fails by its month and day, not its year.
  const struct {
    DbfDate date;
    std::optional<std::string> text;
  } cases[] = {
      {{124, 2, 29}, "2024-02-29"}, {{123, 2, 29}, std::nullopt}, {{100, 2, 29}, "2000-02-29"},
      {{0, 2, 29}, std::nullopt},   {{0, 1, 1}, "1900-01-01"},    {{255, 12, 31}, "2155-12-31"},
      {{99, 0, 1}, std::nullopt},   {{99, 13, 1}, std::nullopt},  {{99, 1, 0}, std::nullopt},
      {{99, 1, 32}, std::nullopt},  {{99, 4, 31}, std::nullopt},  {{99, 255, 255}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_update_text(c.date), c.text)
        << int(c.date.year) << "/" << int(c.date.month) << "/" << int(c.date.day);
  }
  test::ScreensView h;
  h.last_update = {99, 13, 1};
  EXPECT_TRUE(table_json(readable_table("T.DBF", h))["last_update"].is_null());
}

TEST(ListingJson, NamesBecomeUnicode) {
  test::ScreensView h;
  h.fields = {{"\x81\x01X", 'C', 1, 0}};
  h.stored_names = {"\x81\x01x"};
  // FFh and FEh can never occur in UTF-8 and become one U+FFFD each, whereas E2h 82h is the start
  // of a three-byte character cut short and becomes a single U+FFFD. The status repeats the bad
  // file name, so its text needs the same repair.
  const Json doc = document({readable_table("caf\xc3\xa9\xff\xfe.dbf", h),
                             unreadable_table("bad\xe2\x82.dbf", Status::dos(5, "bad\xe2\x82.dbf"),
                                              "a FIFO, not a regular file")});
  EXPECT_EQ(doc["tables"][0]["file"], "caf\u00e9\uFFFD\uFFFD.dbf");
  // Decoded as code page 437 is: a control byte stays one (JSON escapes it).
  EXPECT_EQ(doc["tables"][0]["fields"][0]["name"], "\u00FC\u0001x");
  EXPECT_EQ(doc["tables"][1]["file"], "bad\uFFFD.dbf");
  EXPECT_EQ(doc["tables"][1]["error"], "DOS error 5, bad\uFFFD.dbf");
}

TEST(ListingJson, TextIsEscapedExactlyWhereJsonNeedsIt) {
  // The file name as it stands in the object: printable ASCII as it is, quotes,
  // backslashes and control characters escaped, UTF-8 as it is, other bytes as U+FFFD.
  const struct {
    std::string file;
    std::string written;
  } cases[] = {
      {"plain name ~!.DBF", R"("plain name ~!.DBF")"},
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there\n", R"("tab\there\n")"},
      {"\x01\x1f", R"("\u0001\u001F")"},
      {"del\x7f", "\"del\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xff\"", "\"bad\xEF\xBF\xBD\\\"\""},
  };
  // Sharing the writer lets a short name follow a longer one, so leftovers of the longer one would
  // be noticed.
  JsonTableWriter writer;
  for (const auto& c : cases) {
    const std::string object = writer.write(unreadable_table(c.file, Status::database("x"), ""));
    // The 8 is the length of {"file": and what follows is the quoted name. The raw text is
    // compared because parsing would undo the escapes and hide how they were written.
    EXPECT_EQ(object.substr(0, 8 + c.written.size()), "{\"file\":" + c.written) << c.file;
  }
}

TEST(ListingJson, TheDocumentHoldsOneTableALine) {
  EXPECT_EQ(document_text({}), "{\"format\": 1, \"tables\": []}\n");
  EXPECT_EQ(document({}), Json::parse(R"({"format": 1, "tables": []})"));
  const std::vector<ListedTable> tables = {
      readable_table("A.DBF", {}), unreadable_table("B.DBF", Status::database("no dbf"), "x"),
      readable_table("C.DBF", {})};
  // Each object must stay free of line breaks, since the lines are counted below: the opening,
  // three tables and the end make five.
  const std::string text = document_text(tables);
  std::istringstream lines(text);
  std::vector<std::string> read;
  for (std::string line; std::getline(lines, line);) read.push_back(line);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[0], "{\"format\": 1, \"tables\": [");
  // An object starts its line, so the comma between two tables has to end the line before. The 16
  // characters are 8 for the key, 7 for the quoted name and 1 for the comma.
  EXPECT_EQ(read[1].substr(0, 16), "{\"file\":\"A.DBF\",");
  EXPECT_EQ(read[2].substr(0, 16), "{\"file\":\"B.DBF\",");
  EXPECT_EQ(read[4], "]}");
  const Json doc = Json::parse(text);
  ASSERT_EQ(doc["tables"].size(), 3u);
  EXPECT_EQ(doc["tables"][1]["ok"], false);
  EXPECT_EQ(doc["tables"][2]["file"], "C.DBF");
}

TEST(ListingJson, EachTableGetsItsOwnObjectWhateverCameBefore) {
  auto table_of = [](std::string file, int fields, char type) {
    test::ScreensView h;
    for (int i = 1; i <= fields; ++i) {
      // Field i is i bytes long, so sizes and offsets differ from field to field and a value taken
      // from the wrong one is noticed. With type C the decimals byte of 1 adds 256 to the width.
      h.fields.push_back({"F" + std::to_string(i), type, static_cast<uint8_t>(i), 1});
      // Short and long names alternate, so a name is followed by both a longer and a shorter one.
      h.stored_names.push_back(i % 2 ? "f" + std::to_string(i)
                                     : "a much longer name " + std::to_string(i));
    }
    h.record_count = static_cast<uint32_t>(fields);
    return readable_table(std::move(file), h);
  };
  // The order matters: fewer fields after more, a failure between two readable tables, then the
  // most fields followed by none. Each step could expose something left over from the table
  // before.
  const std::vector<ListedTable> tables = {
      table_of("A.DBF", 5, 'N'),
      table_of("B.DBF", 2, 'C'),
      unreadable_table("C.DBF", Status::database("no dbf"), "version byte 30h"),
      table_of("D.DBF", 7, 'M'),
      table_of("E.DBF", 0, 'L'),
  };
  const Json doc = document(tables);
  ASSERT_EQ(doc["tables"].size(), tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // The right side comes from a fresh writer. Dumping and parsing it again turns the
    // ordered_json into a Json, so that both sides have the same type.
    EXPECT_EQ(doc["tables"][i], Json::parse(table_json(tables[i]).dump())) << i;
  }
  EXPECT_EQ(doc["tables"][3]["fields"].size(), 7u);
  // Index 5 is field number 6, an even one, so it has the long name.
  EXPECT_EQ(doc["tables"][3]["fields"][5]["name"], "a much longer name 6");
  EXPECT_EQ(doc["tables"][3]["memo_bytes"], 1 + 2 + 3 + 4 + 5 + 6 + 7);
  EXPECT_EQ(doc["tables"][4]["fields"], Json::array());
}

}  // namespace
}  // namespace tabscope

namespace tabscope {
namespace {

TEST(ListingJson, ADeepCheckAddsItsKeysAfterTheHeaders) {
  test::ScreensView h;
  h.fields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}};
  ListedTable t = test::readable_table("ROADS.DBF", h);
  // Without a record check the keys are left out altogether, not written as null.
  EXPECT_FALSE(table_json(t).contains("records_read"));
  // A problem's field is an index from 0, so 1 means AMOUNT, and no index becomes null. The count
  // is separate from the sample of record numbers: 96 records are affected though three are
  // listed.
  t.records =
      RecordCheck{.records_read = 6,
                  .deleted_records = 1,
                  .overflow_values = 2,
                  .problems = {{RecordCode::kDeletionFlag, std::nullopt, 2, {3, 4}, "bad flag"},
                               {RecordCode::kColumnShift, 1, 96, {1, 2, 3}, "shifted"}}};
  const nlohmann::ordered_json j = table_json(t);
  std::vector<std::string> order;
  for (const auto& [key, value] : j.items()) order.push_back(key);
  // The last key of the header part is included in the five, to show that the new keys follow it
  // directly.
  EXPECT_EQ(std::vector<std::string>(order.end() - 5, order.end()),
            (std::vector<std::string>{"view_error", "records_read", "deleted_records",
                                      "overflow_values", "record_problems"}));
  EXPECT_EQ(Json(j["record_problems"]), Json::parse(R"([
    {"code": "deletion_flag", "field": null, "count": 2, "records": [3, 4], "text": "bad flag"},
    {"code": "column_shift", "field": "AMOUNT", "count": 96, "records": [1, 2, 3],
     "text": "shifted"}])"));
  EXPECT_EQ(j["records_read"], 6);
  EXPECT_EQ(j["deleted_records"], 1);
  EXPECT_EQ(j["overflow_values"], 2);
}

}  // namespace
}  // namespace tabscope
