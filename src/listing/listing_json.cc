/*
 * Turns surveyed tables into JSON objects, one at a time, and supplies the text that joins them
 * into a document. JsonTableWriter forwards each table to its Stream, which picks the readable or
 * the unreadable shape from the survey's status and streams keys and values into one reused
 * buffer. The finished object is copied out as a string, so the caller may keep it across later
 * writes. The begin, separator and end functions hold no state: the caller counts the tables and
 * passes that count in.
 */
#include "listing/listing_json.h"

#include <algorithm>
#include <type_traits>

#include "base/json_writer.h"
#include "base/utf8.h"

namespace tabscope {

// The writer and its buffer, kept from one table to the next, and room for a text made
// valid UTF-8.
struct JsonTableWriter::Stream {
  // Declared before the writer, which is constructed with a reference to it.
  rapidjson::StringBuffer buffer;
  JsonWriter w{buffer};
  std::string valid;

  // Plain text takes the short way; other text is checked and, only when it is not UTF-8, repaired
  // into `valid`. `s` then points into `valid`, which holds until the next repair.
  void text(std::string_view s) {
    if (is_plain(s)) {
      w.plain_string(s);
      return;
    }
    if (!is_utf8(s)) {
      replace_non_utf8(s, valid);
      s = valid;
    }
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
  }
  void key(JsonKey k) { w.key(k); }

  // Unsigned and non-negative values share one path, which also makes a one-byte value a number
  // and not a character. A negative must leave earlier: -1 cast to uint64_t would come out as
  // 18446744073709551615.
  template <typename T>
  void number(T n) {
    if constexpr (std::is_signed_v<T>) {
      if (n < 0) {
        w.Int64(n);
        return;
      }
    }
    w.unsigned_number(static_cast<uint64_t>(n));
  }
  void text_or_null(const std::optional<std::string>& s) {
    // Both arms of the conditional must have the same type, hence the cast of Null()'s result to
    // void, here and below.
    s ? text(*s) : static_cast<void>(w.Null());
  }

  void field(std::size_t number_from_1, const TableField& f, std::string_view name) {
    w.StartObject();
    key("number");
    number(number_from_1);
    key("name");
    text(name);
    key("type");
    // A view of the single byte inside the field, with no terminator needed.
    const std::string_view type(&f.type, 1);
    is_plain(f.type) ? w.plain_string(type) : text(type);
    key("length");
    number(f.length);
    key("decimals");
    number(f.decimals);
    key("size");
    number(f.size);
    key("offset");
    number(f.offset);
    key("flags");
    w.StartArray();
    // No flags still gives an empty array, so the key is present for every field.
    if (f.flags != 0) {
      for (const std::string_view flag : field_flag_names(f.flags)) text(flag);
    }
    w.EndArray();
    w.EndObject();
  }

  // A field object is written 40 times for a table of 40 fields: every call in the
  // loop is inlined, so that the keys' lengths are constants and their copies a move or
  // two, and no field costs a call of its own.
  [[gnu::flatten]] void fields(const TableSurvey& t) {
    const std::vector<TableField>& f = t.header.fields;
    w.StartArray();
    for (std::size_t i = 0; i < f.size(); ++i) {
      field(i + 1, f[i], t.name(i));
    }
    w.EndArray();
  }

  void memo(const TableSurvey& t) {
    if (!t.memo_file) {
      w.Null();
      return;
    }
    w.StartObject();
    key("file");
    text(*t.memo_file);
    key("block_size");
    // The memo file may be known without its header; its two numbers are then null while the name
    // stays.
    t.memo_header ? number(t.memo_header->block_size) : static_cast<void>(w.Null());
    key("next_block");
    t.memo_header ? number(t.memo_header->next_block) : static_cast<void>(w.Null());
    w.EndObject();
  }

  void problems(const std::vector<HeaderProblem>& list) {
    w.StartArray();
    for (const HeaderProblem& p : list) {
      w.StartObject();
      key("code");
      text(header_code_name(p.code));
      key("text");
      text(p.text);
      w.EndObject();
    }
    w.EndArray();
  }

  // The deep check's keys, after the header's.
  void records(const ListedTable& table) {
    // Requires `table.records` to be set; readable() tests it before calling.
    const RecordCheck& r = *table.records;
    key("records_read");
    number(r.records_read);
    key("deleted_records");
    number(r.deleted_records);
    key("overflow_values");
    number(r.overflow_values);
    key("record_problems");
    w.StartArray();
    for (const TalliedProblem& p : r.problems) {
      w.StartObject();
      key("code");
      w.plain_string(record_code_name(p.code));
      key("field");
      p.field ? text(table.survey.name(*p.field)) : static_cast<void>(w.Null());
      key("count");
      number(p.count);
      key("records");
      w.StartArray();
      for (const uint64_t record : p.records) number(record);
      w.EndArray();
      key("text");
      text(p.text);
      w.EndObject();
    }
    w.EndArray();
  }

  void unreadable(const ListedTable& table) {
    w.StartObject();
    key("file");
    text(table.file);
    key("ok");
    w.Bool(false);
    key("error");
    text(table.survey.status.text());
    key("reason");
    text(table.survey.status.reason());
    w.EndObject();
  }

  void readable(const ListedTable& table) {
    const TableSurvey& t = table.survey;
    const TableHeader& h = t.header;
    const RecordBytes bytes = record_bytes(h);
    w.StartObject();
    key("file");
    text(table.file);
    key("ok");
    w.Bool(true);
    key("version");
    number(h.version);
    key("last_update");
    text_or_null(last_update_text(h.last_update));
    key("records");
    number(h.record_count);
    key("header_length");
    number(h.header_length);
    key("record_length");
    number(h.record_length);
    key("fields");
    fields(t);
    key("bytes_used");
    number(bytes.used);
    key("memo_bytes");
    number(bytes.memo);
    key("memo_file");
    text_or_null(t.memo_file);
    key("dialect");
    text(dialect_name(h.dialect));
    key("language_driver");
    number(h.language_driver);
    key("encoding");
    t.encoding.name.empty() ? static_cast<void>(w.Null()) : text(t.encoding.name);
    key("encoding_from");
    text(encoding_source_name(t.encoding.from));
    key("memo");
    memo(t);
    key("problems");
    problems(t.problems);
    key("viewable");
    w.Bool(t.view_error.is_ok());
    key("view_error");
    t.view_error.is_ok() ? static_cast<void>(w.Null()) : text(t.view_error.text());
    // Without a record check these keys are left out altogether, not written as null.
    if (table.records) records(table);
    w.EndObject();
  }

  std::string write(const ListedTable& table) {
    // Clear() empties the buffer for the next object, and Reset() makes the writer accept a new
    // root value after the last one was closed.
    buffer.Clear();
    w.Reset(buffer);
    table.survey.status.is_ok() ? readable(table) : unreadable(table);
    return std::string(buffer.GetString(), buffer.GetSize());
  }
};

std::optional<std::string> last_update_text(const DbfDate& date) {
  if (!is_calendar_day(date)) return std::nullopt;
  const int year = kDbfBaseYear + date.year;
  // The year has four digits (1900 to 2155), the month and the day two; written digit
  // by digit, without the cost of a printf for every table.
  const auto put_digits = [](char* at, unsigned value, int count) {
    // Fills from the last digit back, with leading zeros: 3 in two places gives "03".
    for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  };
  // The dashes at 4 and 7 are never overwritten: year byte 124, month 3, day 9 gives "2024-03-09".
  std::string text = "0000-00-00";
  put_digits(&text[0], static_cast<unsigned>(year), 4);
  put_digits(&text[5], date.month, 2);
  put_digits(&text[8], date.day, 2);
  return text;
}

// The Stream lives on the heap, so moving a JsonTableWriter leaves the buffer where its inner
// writer refers to it.
JsonTableWriter::JsonTableWriter() : stream_(std::make_unique<Stream>()) {}
JsonTableWriter::~JsonTableWriter() = default;
JsonTableWriter::JsonTableWriter(JsonTableWriter&&) noexcept = default;
JsonTableWriter& JsonTableWriter::operator=(JsonTableWriter&&) noexcept = default;

// Must not be called on a moved-from writer, whose stream is null, nor by two threads at once on
// the same writer.
std::string JsonTableWriter::write(const ListedTable& table) {
  return stream_->write(table);
}

std::string json_listing_begin() {
  return "{\"format\": 1, \"tables\": [";
}

std::string json_listing_separator(std::size_t index) {
  return index == 0 ? "\n" : ",\n";
}

// After a table the last object's line is still open, so a newline comes first; with none the
// array closes on the opening line, as "[]}".
std::string json_listing_end(std::size_t count) {
  return count == 0 ? "]}\n" : "\n]}\n";
}

}  // namespace tabscope
