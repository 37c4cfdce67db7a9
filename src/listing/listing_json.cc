#include "listing/listing_json.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "base/cp437.h"

namespace tabscope {
namespace {

constexpr int kBaseYear = 1900;

using Json = nlohmann::ordered_json;

// The keys of a readable table's object and of a field's, in their order; the
// objects below are made with them in place, so that their values are set by index.
enum TableKey {
  kFile,
  kOk,
  kVersion,
  kLastUpdate,
  kRecords,
  kHeaderLength,
  kRecordLength,
  kFields,
  kBytesUsed,
  kMemoBytes,
  kMemoFile
};
constexpr std::array<const char*, 11> kTableKeys = {
    "file",          "ok",     "version",    "last_update", "records",  "header_length",
    "record_length", "fields", "bytes_used", "memo_bytes",  "memo_file"};
enum FieldKey { kNumber, kName, kType, kLength, kDecimals, kSize };
constexpr std::array<const char*, 6> kFieldKeys = {"number", "name",     "type",
                                                   "length", "decimals", "size"};

// `j` as an object of exactly `keys` in order, made anew unless it is one already.
template <std::size_t N>
Json::object_t& shaped(Json& j, const std::array<const char*, N>& keys) {
  if (j.is_object() && j.size() == N) return j.get_ref<Json::object_t&>();
  j = Json::object();
  for (const char* key : keys) j[key] = nullptr;
  return j.get_ref<Json::object_t&>();
}

// The value of the key at `index` of an object made by shaped().
Json& value_at(Json::object_t& o, std::size_t index) {
  return (o.begin() + static_cast<std::ptrdiff_t>(index))->second;
}

// Sets a string value, into the string already there when there is one.
void set_text(Json& value, std::string_view text) {
  if (value.is_string()) {
    value.get_ref<std::string&>().assign(text);
  } else {
    value = std::string(text);
  }
}

void fill_field(Json& j, std::size_t number, const DbfField& f, const std::string& stored_name) {
  Json::object_t& o = shaped(j, kFieldKeys);
  value_at(o, kNumber) = number;
  set_text(value_at(o, kName), cp437_to_utf8(stored_name));
  set_text(value_at(o, kType), std::string_view(&f.type, 1));
  value_at(o, kLength) = f.length;
  value_at(o, kDecimals) = listed_decimals(f);
  value_at(o, kSize) = field_width(f);
}

void fill_fields(Json& j, const DbfHeader& h) {
  if (!j.is_array()) j = Json::array();
  Json::array_t& fields = j.get_ref<Json::array_t&>();
  fields.resize(h.fields.size());
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    // Decoded headers hold a stored name per field; one made otherwise may not.
    const std::string& stored = i < h.stored_names.size() ? h.stored_names[i] : h.fields[i].name;
    fill_field(fields[i], i + 1, h.fields[i], stored);
  }
}

template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json unreadable_json(const ListedTable& table) {
  Json j;
  j["file"] = table.file;
  j["ok"] = false;
  j["error"] = error_words(table.inspection.status);
  j["reason"] = table.inspection.reason;
  return j;
}

// Fills `j` with the object of the readable `table`, reusing what `j` holds.
void fill_readable(Json& j, const ListedTable& table) {
  const DbfHeader& h = table.inspection.header;
  const RecordBytes bytes = record_bytes(h.fields);
  Json::object_t& o = shaped(j, kTableKeys);
  set_text(value_at(o, kFile), table.file);
  value_at(o, kOk) = true;
  value_at(o, kVersion) = h.version;
  value_at(o, kLastUpdate) = or_null(last_update_text(h.last_update));
  value_at(o, kRecords) = h.record_count;
  value_at(o, kHeaderLength) = h.header_length;
  value_at(o, kRecordLength) = h.record_length;
  fill_fields(value_at(o, kFields), h);
  value_at(o, kBytesUsed) = bytes.used;
  value_at(o, kMemoBytes) = bytes.memo;
  value_at(o, kMemoFile) = or_null(table.inspection.memo_file);
}

std::string dumped(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::optional<std::string> last_update_text(const DbfDate& date) {
  const int year = kBaseYear + date.year;
  const std::chrono::year_month_day day{std::chrono::year(year), std::chrono::month(date.month),
                                        std::chrono::day(date.day)};
  if (!day.ok()) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(date.month),
                static_cast<unsigned>(date.day));
  return text;
}

Json table_json(const ListedTable& table) {
  if (!table.inspection.status.is_ok()) return unreadable_json(table);
  Json j;
  fill_readable(j, table);
  return j;
}

std::string JsonTableWriter::write(const ListedTable& table) {
  if (!table.inspection.status.is_ok()) return dumped(unreadable_json(table));
  fill_readable(last_readable_, table);
  return dumped(last_readable_);
}

std::string json_listing_begin() {
  return "{\"tables\": [";
}

std::string json_listing_separator(std::size_t index) {
  return index == 0 ? "\n" : ",\n";
}

std::string json_listing_end(std::size_t count) {
  return count == 0 ? "]}\n" : "\n]}\n";
}

}  // namespace tabscope
