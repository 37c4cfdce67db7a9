/*
 * Runs each record through the decoder and sorts what comes of it into tally calls by the kind of
 * column. The constructor prepares this once: it maps each decoder column to its header field and
 * kind, tells the decoder to skip C columns and gathers their bytes into runs. After that, check
 * cuts a block into records and check_record feeds the tally: the flag byte first, then problems,
 * values and texts column by column.
 */
#include "records/record_check.h"

#include <algorithm>

#include "base/utf8.h"

namespace tabscope {
namespace {

bool is_typed(char type) {
  return type == 'N' || type == 'F' || type == 'D' || type == 'L';
}

bool is_text(const TableHeader& h, char type) {
  return type == 'C' || type == 'V' || is_memo_type(h.dialect, type);
}

// Every header field gets an entry, in header order, so an index into the tally's fields is the
// header's field index, which Column::field carries.
std::vector<TallyField> tally_fields(const TableHeader& h) {
  std::vector<TallyField> fields;
  fields.reserve(h.fields.size());
  for (const TableField& f : h.fields) fields.push_back({f.type, is_typed(f.type)});
  return fields;
}

// Adds the bytes from `offset`, `size` long, to `runs`: to the last run where they follow it.
void join_run(std::vector<std::pair<std::size_t, std::size_t>>& runs, std::size_t offset,
              std::size_t size) {
  // Fields at offset 1, size 10 and offset 11, size 5 become one run (1, 15). Only the last run is
  // looked at, so fields out of offset order still give correct runs, just more of them.
  if (!runs.empty() && runs.back().first + runs.back().second == offset) {
    runs.back().second += size;
    return;
  }
  runs.emplace_back(offset, size);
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
  const std::vector<RecordColumn>& columns = decoder_.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const TableField& f = header_.fields[columns[c].field];
    // A negative offset or size would turn into a huge std::size_t, so it counts as 0.
    Column column{columns[c].field, Kind::kOther,
                  static_cast<std::size_t>(std::max<int64_t>(f.offset, 0)),
                  static_cast<std::size_t>(std::max<int64_t>(f.size, 0))};
    if (is_typed(f.type)) column.kind = Kind::kTyped;
    if (is_text(header_, f.type)) column.kind = Kind::kText;
    if (f.type == 'C') {
      // A C value can hold no problem, and its bytes are looked at as they lie in the
      // record: the decoder need not copy and trim it.
      column.kind = Kind::kChar;
      decoder_.skip_column(c);
      join_run(char_runs_, column.offset, column.size);
    }
    columns_.push_back(column);
  }
  // Numbers and dates are counted, never shown.
  decoder_.judge_values_only();
}

bool RecordChecker::chars_ascii(std::span<const uint8_t> record) const {
  for (const auto& [offset, size] : char_runs_) {
    // A run past the end of a short record is left out, and one that crosses the end is cut to it:
    // the run (90, 20) in a record of 100 bytes is read for 10.
    if (offset >= record.size()) continue;
    const std::size_t within = std::min(size, record.size() - offset);
    if (!is_ascii({reinterpret_cast<const char*>(record.data() + offset), within})) {
      return false;
    }
  }
  return true;
}

void RecordChecker::check(std::span<const uint8_t> block, std::size_t stride) {
  // A stride of 0 would never move on. Bytes after the last whole record are left alone: 250 bytes
  // with a stride of 100 give two records.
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
  const bool judge_text = tally_.judges_text();
  const bool judge_chars = judge_text && !chars_ascii(record);
  std::size_t p = 0;
  // The flag byte's problem, first of all, is the tally's own (it names every byte seen).
  while (p < problems.size() && problems[p].column < 0) ++p;
  for (std::size_t c = 0; c < values.size(); ++c) {
    const Column& column = columns_[c];
    const FieldValue& v = values[c];
    // p only moves forward, so the problems must come in column order. A value with a problem is
    // tallied as that problem alone, not as a value or a text too.
    if (p < problems.size() && problems[p].column == static_cast<int>(c)) {
      for (; p < problems.size() && problems[p].column == static_cast<int>(c); ++p) {
        const std::optional<RecordCode> code = record_code_of(problems[p].code);
        if (!code) continue;
        tally_.problem(*code, column.field, number_, decoder_.text(v),
                       [&] { return problems[p].text; });
      }
      continue;
    }
    switch (column.kind) {
      case Kind::kTyped:
        // A null that the decoder marks as an overflow gets a verdict of its own, apart from a
        // plain null.
        tally_.value(column.field, number_,
                     v.kind != ValueKind::kNull ? ValueVerdict::kValid
                     : v.overflow               ? ValueVerdict::kOverflow
                                                : ValueVerdict::kNull);
        break;
      case Kind::kChar:
        if (judge_chars && column.offset < record.size()) {
          const std::size_t size = std::min(column.size, record.size() - column.offset);
          tally_.text(column.field, number_,
                      {reinterpret_cast<const char*>(record.data() + column.offset), size});
        }
        break;
      case Kind::kText:
        if (judge_text && v.kind == ValueKind::kText && !v.binary) {
          tally_.text(column.field, number_, decoder_.text(v));
        }
        break;
      case Kind::kOther:
        break;
    }
  }
}

}  // namespace tabscope
