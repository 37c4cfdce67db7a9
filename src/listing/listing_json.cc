#include "listing/listing_json.h"

#include <array>
#include <chrono>
#include <cstdio>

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
  kMemoFile,
  kDialect,
  kLanguageDriver,
  kEncoding,
  kEncodingFrom,
  kMemo,
  kProblems,
  kViewable,
  kViewError
};
constexpr std::array<const char*, 19> kTableKeys = {"file",
                                                    "ok",
                                                    "version",
                                                    "last_update",
                                                    "records",
                                                    "header_length",
                                                    "record_length",
                                                    "fields",
                                                    "bytes_used",
                                                    "memo_bytes",
                                                    "memo_file",
                                                    "dialect",
                                                    "language_driver",
                                                    "encoding",
                                                    "encoding_from",
                                                    "memo",
                                                    "problems",
                                                    "viewable",
                                                    "view_error"};
enum FieldKey { kNumber, kName, kType, kLength, kDecimals, kSize, kOffset, kFlags };
constexpr std::array<const char*, 8> kFieldKeys = {"number",   "name", "type",   "length",
                                                   "decimals", "size", "offset", "flags"};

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

void fill_field(Json& j, std::size_t number, const TableField& f, const std::string& name) {
  Json::object_t& o = shaped(j, kFieldKeys);
  value_at(o, kNumber) = number;
  set_text(value_at(o, kName), name);
  set_text(value_at(o, kType), std::string_view(&f.type, 1));
  value_at(o, kLength) = f.length;
  value_at(o, kDecimals) = f.decimals;
  value_at(o, kSize) = f.size;
  value_at(o, kOffset) = f.offset;
  Json& flags = value_at(o, kFlags);
  if (!flags.is_array()) flags = Json::array();
  flags.get_ref<Json::array_t&>().clear();
  if (f.flags != 0) {
    for (const std::string_view flag : field_flag_names(f.flags)) flags.push_back(flag);
  }
}

void fill_fields(Json& j, const TableSurvey& t) {
  if (!j.is_array()) j = Json::array();
  Json::array_t& fields = j.get_ref<Json::array_t&>();
  const std::vector<TableField>& f = t.header.fields;
  fields.resize(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    fill_field(fields[i], i + 1, f[i], i < t.names.size() ? t.names[i] : f[i].stored_name);
  }
}

Json memo_json(const TableSurvey& t) {
  if (!t.memo_file) return nullptr;
  Json memo = Json::object();
  memo["file"] = *t.memo_file;
  memo["block_size"] = t.memo_header ? Json(t.memo_header->block_size) : Json(nullptr);
  memo["next_block"] = t.memo_header ? Json(t.memo_header->next_block) : Json(nullptr);
  return memo;
}

Json problems_json(const std::vector<HeaderProblem>& problems) {
  Json list = Json::array();
  for (const HeaderProblem& p : problems) list.push_back({{"code", p.code}, {"text", p.text}});
  return list;
}

template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json unreadable_json(const ListedTable& table) {
  Json j;
  j["file"] = table.file;
  j["ok"] = false;
  j["error"] = error_words(table.survey.status);
  j["reason"] = table.survey.reason;
  return j;
}

// Fills `j` with the object of the readable `table`, reusing what `j` holds.
void fill_readable(Json& j, const ListedTable& table) {
  const TableSurvey& t = table.survey;
  const TableHeader& h = t.header;
  const RecordBytes bytes = table_bytes(h);
  Json::object_t& o = shaped(j, kTableKeys);
  set_text(value_at(o, kFile), table.file);
  value_at(o, kOk) = true;
  value_at(o, kVersion) = h.version;
  value_at(o, kLastUpdate) = or_null(last_update_text(h.last_update));
  value_at(o, kRecords) = h.record_count;
  value_at(o, kHeaderLength) = h.header_length;
  value_at(o, kRecordLength) = h.record_length;
  fill_fields(value_at(o, kFields), t);
  value_at(o, kBytesUsed) = bytes.used;
  value_at(o, kMemoBytes) = bytes.memo;
  value_at(o, kMemoFile) = or_null(t.memo_file);
  set_text(value_at(o, kDialect), dialect_name(h.dialect));
  value_at(o, kLanguageDriver) = h.language_driver;
  value_at(o, kEncoding) = t.encoding.name.empty() ? Json(nullptr) : Json(t.encoding.name);
  set_text(value_at(o, kEncodingFrom), encoding_source_name(t.encoding.from));
  value_at(o, kMemo) = memo_json(t);
  value_at(o, kProblems) = problems_json(t.problems);
  value_at(o, kViewable) = !t.view_error.has_value();
  value_at(o, kViewError) = or_null(t.view_error);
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
  if (!table.survey.status.is_ok()) return unreadable_json(table);
  Json j;
  fill_readable(j, table);
  return j;
}

std::string JsonTableWriter::write(const ListedTable& table) {
  if (!table.survey.status.is_ok()) return dumped(unreadable_json(table));
  fill_readable(last_readable_, table);
  return dumped(last_readable_);
}

std::string json_listing_begin() {
  return "{\"format\": 1, \"tables\": [";
}

std::string json_listing_separator(std::size_t index) {
  return index == 0 ? "\n" : ",\n";
}

std::string json_listing_end(std::size_t count) {
  return count == 0 ? "]}\n" : "\n]}\n";
}

}  // namespace tabscope
