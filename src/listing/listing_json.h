// The JSON form of the listing for scripts: one document, {"format": 1, "tables": [...]}
// (its schema: docs/listing.schema.json), with one object per table in the order listed,
// each on a line of its own. Written a table at a time, so that the listing of any number
// of tables needs the memory of a few.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "dbf/table_header.h"
#include "listing/listed_table.h"

namespace tabscope {

// The date of last update as "YYYY-MM-DD" (the year 1900 + byte 1), or nothing when it
// is no day of the calendar. Pure.
std::optional<std::string> last_update_text(const DbfDate& date);

// Writes the object of one table after another, each on one line, its keys in this
// order. Readable: "file" (as listed), "ok": true, "version" (byte 0), "last_update"
// ("YYYY-MM-DD", or null when the month or the day is out of range), "records",
// "header_length", "record_length", "fields" (each with "number" from 1, "name" as
// stored decoded from the table's code page, "type", "length" (byte 16), "decimals",
// "size" (the bytes it takes in a record), "offset" (in the record) and "flags" (Visual
// FoxPro's, by name)), "bytes_used", "memo_bytes", "memo_file" (the name found, or null),
// "dialect", "language_driver" (byte 29), "encoding" (or null when unknown),
// "encoding_from", "memo" (its "file", "block_size" and "next_block", or null),
// "problems" (each "code" and "text"), "viewable" and "view_error" (the screens' words,
// or null); when its records were checked, then "records_read", "deleted_records",
// "overflow_values" and "record_problems" (each "code", "field" (its name as listed, or
// null for a record-wide one), "count", "records" (the first three) and "text"). Not
// readable: "file", "ok": false, "error" (the report's words) and
// "reason". Bytes of a text that are not UTF-8 (a file name's) come out as U+FFFD. The
// writer streams each object into a buffer it keeps, so that a listing of many tables
// makes no JSON values and allocates little per table.
class JsonTableWriter {
 public:
  JsonTableWriter();
  ~JsonTableWriter();
  JsonTableWriter(JsonTableWriter&&) noexcept;
  JsonTableWriter& operator=(JsonTableWriter&&) noexcept;

  std::string write(const ListedTable& table);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// The document around the tables' objects: its beginning; what comes before the table
// at `index` (from 0), so that each object stands on a line of its own; its end after
// `count` tables. Pure.
std::string json_listing_begin();
std::string json_listing_separator(std::size_t index);
std::string json_listing_end(std::size_t count);

}  // namespace tabscope
