/*
 * Writes each record as one JSON object on a line of its own. The keys come from the columns that
 * begin keeps, matched to the values by index, so begin must run before the first record.
 */
#include "records/json_lines_form.h"

#include <string_view>

namespace tabscope {

void JsonLinesForm::begin(const std::vector<RecordColumn>& columns, std::string&) {
  columns_ = columns;
}

void JsonLinesForm::record(uint64_t number, const RecordDecoder& decoder, std::string& out) {
  buffer_.Clear();
  // A RapidJSON writer holds the state of one document, so each record gets a new one over the
  // cleared buffer.
  JsonWriter w(buffer_);
  w.StartObject();
  w.key("_record");
  w.unsigned_number(number);
  if (deleted_) {
    w.key("_deleted");
    w.Bool(decoder.deleted());
  }
  const std::span<const FieldValue> values = decoder.values();
  for (std::size_t c = 0; c < values.size(); ++c) {
    const std::string& name = columns_[c].name;
    w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    const FieldValue& v = values[c];
    const std::string_view text = decoder.text(v);
    switch (v.kind) {
      case ValueKind::kNull:
        w.Null();
        break;
      case ValueKind::kBool:
        w.Bool(v.truth);
        break;
      case ValueKind::kNumber:
        // The decoder's digits go out as they are, without a trip through a double that could
        // change them.
        w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
        break;
      case ValueKind::kText:
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        break;
    }
  }
  w.EndObject();
  out.append(buffer_.GetString(), buffer_.GetSize());
  out += '\n';
}

}  // namespace tabscope
