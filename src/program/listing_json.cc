/*
 * Builds the JSON document in pieces, so that a caller can write each table as soon as it is
 * inspected. The opening, the tables and the closing must be written in that order, with indexes
 * counting from 0 and the final count passed to the end. Each table is built as an object whose
 * keys keep the order in which they are assigned, then printed on one line.
 */
#include "program/listing_json.h"

#include <chrono>
#include <cstdio>

#include "base/cp437.h"

namespace tabscope {
namespace {

constexpr int kBaseYear = 1900;

using Json = nlohmann::ordered_json;

Json field_json(std::size_t number, const DbfField& f, const std::string& stored_name) {
  Json j;
  j["number"] = number;
  j["name"] = cp437_to_utf8(stored_name);
  j["type"] = std::string(1, f.type);
  j["length"] = f.length;
  j["decimals"] = listed_decimals(f);
  j["size"] = field_width(f);
  return j;
}

Json fields_json(const DbfHeader& h) {
  Json fields = Json::array();
  // Field numbers in the output start at 1, while the index starts at 0.
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    // Decoded headers hold a stored name per field; one made otherwise may not.
    const std::string& stored = i < h.stored_names.size() ? h.stored_names[i] : h.fields[i].name;
    fields.push_back(field_json(i + 1, h.fields[i], stored));
  }
  return fields;
}

template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::optional<std::string> last_update_text(const DbfDate& date) {
  const int year = kBaseYear + date.year;
  const std::chrono::year_month_day day{std::chrono::year(year), std::chrono::month(date.month),
                                        std::chrono::day(date.day)};
  // Rejects impossible dates, leap years included: year 123, month 2, day 29 would be 2023-02-29,
  // so the result is empty and shows as null.
  if (!day.ok()) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(date.month),
                static_cast<unsigned>(date.day));
  return text;
}

Json table_json(const ListedTable& table) {
  const TableInspection& t = table.inspection;
  Json j;
  j["file"] = table.file;
  j["ok"] = t.status.is_ok();
  // A failed table ends after its error and reason, so readers must check "ok" before using the
  // header keys.
  if (!t.status.is_ok()) {
    j["error"] = error_words(t.status);
    j["reason"] = t.reason;
    return j;
  }
  const DbfHeader& h = t.header;
  const RecordBytes bytes = record_bytes(h.fields);
  j["version"] = h.version;
  j["last_update"] = or_null(last_update_text(h.last_update));
  j["records"] = h.record_count;
  j["header_length"] = h.header_length;
  j["record_length"] = h.record_length;
  j["fields"] = fields_json(h);
  j["bytes_used"] = bytes.used;
  j["memo_bytes"] = bytes.memo;
  j["memo_file"] = or_null(t.memo_file);
  return j;
}

std::string json_listing_begin() {
  return "{\"tables\": [";
}

std::string json_listing_table(const ListedTable& table, std::size_t index) {
  // The comma goes before each table but the first, so none trails. Bytes that are not valid
  // UTF-8, possible in a file name, are replaced; the default handler would throw.
  return (index == 0 ? "\n" : ",\n") +
         table_json(table).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_listing_end(std::size_t count) {
  // With no tables the brackets close on the opening line, giving {"tables": []}.
  return count == 0 ? "]}\n" : "\n]}\n";
}

}  // namespace tabscope
