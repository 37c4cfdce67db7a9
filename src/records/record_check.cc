#include "records/record_check.h"

#include <algorithm>

namespace tabscope {
namespace {

bool is_typed(char type) {
  return type == 'N' || type == 'F' || type == 'D' || type == 'L';
}

bool is_text(const TableHeader& h, char type) {
  return type == 'C' || type == 'V' || is_memo_type(h.dialect, type);
}

std::vector<TallyField> tally_fields(const TableHeader& h) {
  std::vector<TallyField> fields;
  fields.reserve(h.fields.size());
  for (const TableField& f : h.fields) fields.push_back({f.type, is_typed(f.type)});
  return fields;
}

}  // namespace

std::optional<RecordCode> record_code_of(std::string_view code) {
  for (std::size_t i = 0; i < kRecordCodes; ++i) {
    if (record_code_name(static_cast<RecordCode>(i)) == code) return static_cast<RecordCode>(i);
  }
  return std::nullopt;
}

TallyEncoding tally_encoding(const TableEncoding& encoding) {
  return {.default_cp437 = encoding.from == EncodingSource::kDefault && encoding.name == "cp437",
          .utf8 = encoding.name == "utf-8"};
}

RecordChecker::RecordChecker(const TableHeader& header, RecordDecoder& decoder,
                             TallyEncoding encoding)
    : header_(header), decoder_(decoder), tally_(tally_fields(header), encoding) {
  for (const RecordColumn& c : decoder_.columns()) {
    const char type = header_.fields[c.field].type;
    typed_.push_back(is_typed(type));
    text_.push_back(is_text(header_, type));
  }
}

void RecordChecker::check(std::span<const uint8_t> block, std::size_t stride) {
  stride = std::max<std::size_t>(stride, 1);
  for (std::size_t at = 0; at + stride <= block.size(); at += stride) {
    check_record(block.subspan(at, stride));
  }
}

void RecordChecker::check_record(std::span<const uint8_t> record) {
  ++number_;
  tally_.record(number_, record.empty() ? kDbfLiveRecord : record[0]);
  decoder_.decode(record);
  const std::span<const FieldValue> values = decoder_.values();
  const std::span<const RecordProblem> problems = decoder_.problems();
  const std::vector<RecordColumn>& columns = decoder_.columns();
  std::size_t p = 0;
  // The flag byte's problem, first of all, is the tally's own (it names every byte seen).
  while (p < problems.size() && problems[p].column < 0) ++p;
  for (std::size_t c = 0; c < values.size(); ++c) {
    const std::size_t field = columns[c].field;
    const FieldValue& v = values[c];
    bool faulty = false;
    for (; p < problems.size() && problems[p].column == static_cast<int>(c); ++p) {
      faulty = true;
      const std::optional<RecordCode> code = record_code_of(problems[p].code);
      if (!code) continue;
      tally_.problem(*code, field, number_, decoder_.text(v), [&] { return problems[p].text; });
    }
    if (faulty) continue;
    if (v.kind == ValueKind::kNull) {
      if (v.overflow || typed_[c]) {
        tally_.value(field, number_, v.overflow ? ValueVerdict::kOverflow : ValueVerdict::kNull);
      }
    } else if (typed_[c]) {
      tally_.value(field, number_, ValueVerdict::kValid);
    } else if (text_[c] && v.kind == ValueKind::kText && !v.binary) {
      tally_.text(field, number_, decoder_.text(v));
    }
  }
}

}  // namespace tabscope
