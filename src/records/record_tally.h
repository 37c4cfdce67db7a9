// The deep check's tally of record problems: what one pass over a table's records
// found, counted per problem code and field and never kept value by value, so that a
// table with a million bad values gives a few problems in the memory of a few. The
// tally is fed what the record decoder says of each record and value; it judges on top
// of that what only a whole column or the whole table shows (a column whose bytes do
// not hold its type, text in UTF-8 under the default code page). No file access.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "dbf/dbf_format.h"

namespace tabscope {

// The kinds of record problem; their names are record_code_name's. A short file and a
// missing memo file are the header's problems (file_short, memo_missing), said once there.
enum class RecordCode {
  kDeletionFlag,
  kNumber,
  kDate,
  kLogical,
  kDatetime,
  kMemoPointer,
  kMemoBlock,
  kNullFlags,
  kColumnShift,
  kEncoding,
};
inline constexpr std::size_t kRecordCodes = 10;

// The code's name as the listing gives it ("deletion_flag", "number", ...).
std::string_view record_code_name(RecordCode code);

// One problem of the table's records: every case of one code in one field (or, for a
// record-wide code, in the table), counted.
struct TalliedProblem {
  RecordCode code = RecordCode::kNumber;
  std::optional<std::size_t> field;  // the field's index from 0; none for a record-wide one
  uint64_t count = 0;                // the records with a case
  std::vector<uint64_t> records;     // the record numbers (from 1) of the first three cases
  std::string text;                  // a sentence naming the figures of the first case
};

// What the deep check found in a table's records.
struct RecordCheck {
  uint64_t records_read = 0;             // the records the file held, up to the header's count
  uint64_t deleted_records = 0;          // of those, the ones flagged 2Ah
  uint64_t overflow_values = 0;          // numbers stored as all '*': null, not a fault
  std::vector<TalliedProblem> problems;  // by field, record-wide ones first; codes in order
};

// How a value decoded: null (empty, blank, a value that means none), valid, the overflow
// mark of a number, or not what its type holds (a problem, given apart).
enum class ValueVerdict { kNull, kValid, kOverflow };

// What the tally needs to know of one field.
struct TallyField {
  char type = 'C';
  // Whether its values are a number, a date or a logical: those whose whole column can
  // show that the header's offsets do not match the records (column_shift).
  bool typed = false;
};

// How the table's text is to be judged: `default_cp437` when its encoding is the
// cp437 default (no usable .cpg, byte 29 00h, no option), `utf8` when it is UTF-8.
struct TallyEncoding {
  bool default_cp437 = false;
  bool utf8 = false;
};

// Values of a typed column, at least this many and none valid, are a column_shift.
inline constexpr uint64_t kShiftValues = 10;

class RecordTally {
 public:
  RecordTally(std::vector<TallyField> fields, TallyEncoding encoding);

  // Record `number` (from 1), whose first byte is `flag`: counted as read, as deleted
  // for 2Ah, and a deletion_flag problem for anything but 20h and 2Ah.
  void record(uint64_t number, uint8_t flag) {
    ++check_.records_read;
    if (flag == kDbfLiveRecord) return;
    if (flag == kDbfDeletedRecord) {
      ++check_.deleted_records;
      return;
    }
    odd_flag(number, flag);
  }

  // Field `field` of record `record` decoded as `verdict`. Inline, as text() is: both
  // are asked of most values of a table.
  void value(std::size_t field, uint64_t /*record*/, ValueVerdict verdict) {
    if (verdict == ValueVerdict::kOverflow) ++check_.overflow_values;
    if (verdict != ValueVerdict::kValid || field >= columns_.size()) return;
    ++columns_[field].non_null;
    ++columns_[field].valid;
  }

  // Field `field` of record `record` does not hold what its code says: `stored` is the
  // value as stored (blanks around it removed), `text` makes the problem's sentence and
  // is called for the first case alone. For a record-wide code pass no field.
  template <typename MakeText>
  void problem(RecordCode code, std::optional<std::size_t> field, uint64_t record,
               std::string_view stored, MakeText&& text) {
    Entry& e = entry(code, field);
    if (e.count == 0) {
      e.text = text();
      e.stored = std::string(stored.substr(0, kStoredKept));
    }
    count(e, record);
    if (field && *field < columns_.size() && is_type_code(code)) ++columns_[*field].non_null;
  }

  // The text of field `field` of record `record` (C, V or memo text) as stored, before
  // decoding: looked at for the table's encoding, when it is judged at all.
  void text(std::size_t field, uint64_t record, std::string_view stored) {
    if (judges_text() && !is_ascii(stored)) {
      beyond_ascii(field, record, stored);
    }
  }

  // Whether the tally looks at text at all (see text()): not once text that is not UTF-8
  // has shown that a table of the default code page is in it.
  bool judges_text() const {
    return encoding_.utf8 || (encoding_.default_cp437 && !non_utf8_text_);
  }

  // The problems found, the column-wide and table-wide judgements made. The tally is
  // left empty.
  RecordCheck finish();

 private:
  void odd_flag(uint64_t number, uint8_t flag);
  // The first bytes of a stored value kept for a column-wide sentence.
  static constexpr std::size_t kStoredKept = 40;

  struct Entry {
    uint64_t count = 0;
    std::array<uint64_t, 3> records{};
    std::size_t named = 0;  // of `records`
    uint64_t last = 0;      // the record of the last case
    std::string text;
    std::string stored;
  };
  struct Column {
    TallyField field;
    uint64_t non_null = 0;  // values neither null nor the overflow mark
    uint64_t valid = 0;
    std::array<std::optional<Entry>, kRecordCodes> entries;
  };

  void beyond_ascii(std::size_t field, uint64_t record, std::string_view stored);
  static bool is_type_code(RecordCode code) {
    return code == RecordCode::kNumber || code == RecordCode::kDate || code == RecordCode::kLogical;
  }
  Entry& entry(RecordCode code, std::optional<std::size_t> field);
  static void count(Entry& e, uint64_t record);
  void not_utf8(std::size_t field, uint64_t record, std::string_view stored);
  void push(std::vector<TalliedProblem>& out, RecordCode code, std::optional<std::size_t> field,
            Entry& e) const;
  std::optional<TalliedProblem> shifted(std::size_t field, Column& c) const;
  void judge_encoding(std::vector<TalliedProblem>& out);

  std::vector<Column> columns_;
  std::array<std::optional<Entry>, kRecordCodes> table_entries_;
  TallyEncoding encoding_;
  RecordCheck check_;
  std::bitset<256> flags_seen_;
  // The records whose text holds UTF-8 beyond ASCII, those texts, and whether any
  // non-ASCII text was not UTF-8.
  Entry utf8_text_;
  uint64_t utf8_values_ = 0;
  bool non_utf8_text_ = false;
};

}  // namespace tabscope
