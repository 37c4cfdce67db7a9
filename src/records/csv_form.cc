#include "records/csv_form.h"

#include <array>

namespace tabscope {
namespace {

constexpr std::array<bool, 256> kNeedsQuotes = [] {
  std::array<bool, 256> table{};
  table[','] = table['"'] = table['\r'] = table['\n'] = true;
  return table;
}();

}  // namespace

void append_csv_field(std::string_view field, std::string& out) {
  bool quote = false;
  for (const char c : field) {
    if (kNeedsQuotes[static_cast<unsigned char>(c)]) {
      quote = true;
      break;
    }
  }
  if (!quote) {
    out.append(field);
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void CsvForm::begin(const std::vector<RecordColumn>& columns, std::string& out) {
  bool first = true;
  if (deleted_) {
    out += "_deleted";
    first = false;
  }
  for (const RecordColumn& c : columns) {
    if (!first) out += ',';
    first = false;
    append_csv_field(c.name, out);
  }
  out += '\n';
}

void CsvForm::record(uint64_t, const RecordDecoder& decoder, std::string& out) {
  bool first = true;
  if (deleted_) {
    out += decoder.deleted() ? "true" : "false";
    first = false;
  }
  for (const FieldValue& v : decoder.values()) {
    if (!first) out += ',';
    first = false;
    switch (v.kind) {
      case ValueKind::kNull:
        break;
      case ValueKind::kBool:
        out += v.truth ? "true" : "false";
        break;
      case ValueKind::kNumber:
        out.append(decoder.text(v));
        break;
      case ValueKind::kText:
        append_csv_field(decoder.text(v), out);
        break;
    }
  }
  out += '\n';
}

}  // namespace tabscope
