// The record decoder: one record's bytes and the table's structure in, each field's
// value, or the problem that keeps it from being one, out, for every type of every
// dialect. The memo text comes through a MemoReader (memo_reader.h) and the records
// through a RecordStream (record_stream.h); nothing here reads a file or writes output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/memo_reader.h"
#include "dbf/record_problem.h"
#include "dbf/table_header.h"

namespace tabscope {

// What a value is: null; text (C, D, T, memo text, base64 of binary bytes, and any value
// with a problem, as stored); a number with the stored digits, as JSON writes one; true
// or false.
enum class ValueKind : uint8_t { kNull, kText, kNumber, kBool };

struct FieldValue {
  ValueKind kind = ValueKind::kNull;
  bool truth = false;     // kBool: the value
  bool overflow = false;  // kNull: a number stored as all '*', the overflow mark
  bool binary = false;    // kText: base64 of bytes that are no text
  // kText, kNumber: where the text lies: in the record's texts, or (`stored`) in the
  // record's own bytes, where it stands as stored (ASCII text).
  bool stored = false;
  uint32_t at = 0;
  uint32_t size = 0;
};

// One problem of a record: its code, the column it is in (-1 for the record's flag
// byte), and a sentence that names what is stored ("\"abc\" is not a number").
struct RecordProblem {
  std::string_view code;
  int column = -1;
  std::string text;
};

// A column of the output: the field it shows (an index into the header's fields) and
// its name, decoded from the table's code page, with "_2", "_3" ... after a name that
// repeats an earlier one. Visual FoxPro's _NullFlags field is no column.
struct RecordColumn {
  std::size_t field = 0;
  std::string name;
};

class RecordDecoder {
 public:
  // Decodes records laid out as `header` says (its fields' offsets, sizes and flags, the
  // dialect), text in `encoding` (a name iconv knows, as choose_encoding gives them).
  // `memo` reads the memo file and must outlive the decoder; null when there is none:
  // then every memo value is null and no problem is reported for it (the caller reports
  // the missing file once). The header is copied.
  RecordDecoder(const TableHeader& header, std::string_view encoding, MemoReader* memo);
  ~RecordDecoder();
  RecordDecoder(const RecordDecoder&) = delete;
  RecordDecoder& operator=(const RecordDecoder&) = delete;

  const std::vector<RecordColumn>& columns() const { return columns_; }

  // From here on, text values (C, V, memo text) are given as stored, not decoded from
  // the table's code page: for a caller that judges the bytes themselves.
  void keep_text_as_stored();

  // From here on, N, F and D values are judged and not written: a number's value is of
  // kind kNumber and a date's of kind kText, and neither has a text. For a caller that
  // asks only whether the bytes hold a value; a value with a problem is as before.
  void judge_values_only();

  // From here on, column `column` (an index into columns()) is not decoded: its value is
  // null, and only its null flags are looked at (null_flags), for a caller that needs
  // nothing of it or reads its bytes itself.
  void skip_column(std::size_t column);

  // Decodes one record, beginning with its flag byte; a record shorter than the header
  // says has its missing bytes taken as blanks. The values, texts and problems it gives
  // stay valid until the next call, and while `record`'s bytes do: a text may view them.
  void decode(std::span<const uint8_t> record);

  // Of the record last decoded: whether its flag byte is 2Ah, a value per column, the
  // text of a value, and its problems in column order (the flag byte's first).
  bool deleted() const { return deleted_; }
  std::span<const FieldValue> values() const { return values_; }
  std::string_view text(const FieldValue& value) const {
    if (value.stored) return {reinterpret_cast<const char*>(record_.data()) + value.at, value.size};
    return std::string_view(texts_).substr(value.at, value.size);
  }
  std::span<const RecordProblem> problems() const {
    return std::span<const RecordProblem>(problems_).first(problem_count_);
  }

  // What the decoder keeps of the table; its definition is the decoder's own.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<RecordColumn> columns_;
  bool deleted_ = false;
  std::span<const uint8_t> record_;  // the record last decoded
  std::vector<FieldValue> values_;
  std::string texts_;
  // Kept between records so that their texts keep their room; the first
  // problem_count_ are the record's.
  std::vector<RecordProblem> problems_;
  std::size_t problem_count_ = 0;
};

}  // namespace tabscope
