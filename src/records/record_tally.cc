/*
 * Gathers the findings of a whole table into one entry per problem code, held per column or for
 * the table itself, and turns them into a list of problems. Each case passes through entry, which
 * finds or makes its slot, and count, which adds the record to it. Findings that depend on all the
 * records (the flag bytes seen, a column with no valid value, text that is UTF-8 throughout) are
 * collected on the way and judged in finish, which then leaves the tally empty.
 */
#include "records/record_tally.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "dbf/field_values.h"
#include "dbf/record_problem.h"
#include "dbf/table_header.h"

namespace tabscope {
namespace {

// record_code_name indexes this by the code's value, so the order must be that of RecordCode.
constexpr std::array<std::string_view, kRecordCodes> kCodeNames = {
    kProblemDeletionFlag, kProblemNumber,      kProblemDate,      kProblemLogical,
    kProblemDatetime,     kProblemMemoPointer, kProblemMemoBlock, kProblemNullFlags,
    kProblemColumnShift,  kProblemEncoding};

// The distinct flag bytes a sentence names before it says there are more.
constexpr std::size_t kFlagsNamed = 8;

// What a value of a typed field should have held, for the column_shift sentence.
std::string_view type_words(char type) {
  switch (type) {
    case 'D':
      return "a date";
    case 'L':
      return "a logical";
    default:
      return "a number";
  }
}

// How a text's bytes stand to UTF-8: all ASCII, UTF-8 with a character beyond ASCII, or
// not UTF-8.
enum class Utf8Kind { kAscii, kUtf8, kNotUtf8 };

Utf8Kind utf8_kind(std::string_view text) {
  // A byte below 0x80 is a whole UTF-8 character, so decoding can start at the first high byte
  // without splitting one.
  const auto high = std::find_if(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high == text.end()) return Utf8Kind::kAscii;
  text.remove_prefix(static_cast<std::size_t>(high - text.begin()));
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    if (d.kind != Utf8Decode::kChar) return Utf8Kind::kNotUtf8;
    text.remove_prefix(d.length);
  }
  return Utf8Kind::kUtf8;
}

// `text` cut to at most `room` bytes, never inside a UTF-8 character.
std::string_view cut_utf8(std::string_view text, std::size_t room) {
  if (text.size() <= room) return text;
  // text[end] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut lies
  // inside a character and moves back. For the bytes 61 C3 A9 and room 2, A9 moves end to 1 and
  // "a" remains.
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// `text` with each byte that is no part of a UTF-8 character written as \xHH.
std::string escape_non_utf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    if (d.kind == Utf8Decode::kChar) {
      out.append(text.substr(0, d.length));
      text.remove_prefix(d.length);
      continue;
    }
    // One byte is escaped at a time, so a good character right after a bad byte is kept.
    out += "\\x" + hex_byte(static_cast<uint8_t>(text[0])).substr(0, 2);
    text.remove_prefix(1);
  }
  return out;
}

std::string flags_sentence(const std::bitset<256>& seen) {
  std::string bytes;
  std::size_t named = 0;
  for (int b = 0; b < 256; ++b) {
    if (!seen[static_cast<std::size_t>(b)]) continue;
    if (named == kFlagsNamed) {
      bytes += ", ...";
      break;
    }
    if (named > 0) bytes += ", ";
    bytes += hex_byte(static_cast<uint8_t>(b));
    if (b == kDbfFileEnd) bytes += " (an end-of-file mark inside the records)";
    ++named;
  }
  return "a record's first byte is " + bytes + ", neither 20h (live) nor 2Ah (deleted)";
}

}  // namespace

std::string_view record_code_name(RecordCode code) {
  return kCodeNames[static_cast<std::size_t>(code)];
}

RecordTally::RecordTally(std::vector<TallyField> fields, TallyEncoding encoding)
    : encoding_(encoding) {
  columns_.reserve(fields.size());
  for (const TallyField& f : fields) columns_.push_back(Column{.field = f, .entries = {}});
}

RecordTally::Entry& RecordTally::entry(RecordCode code, std::optional<std::size_t> field) {
  // No field, or an index past the columns, means the table's own entries.
  auto& entries = field && *field < columns_.size() ? columns_[*field].entries : table_entries_;
  std::optional<Entry>& e = entries[static_cast<std::size_t>(code)];
  if (!e) e = Entry{};
  return *e;
}

void RecordTally::count(Entry& e, uint64_t record) {
  // A record with several cases (the texts of a table) counts once.
  if (e.count > 0 && e.last == record) return;
  // The count goes on for each new record, while only the first ones are named, up to the size of
  // records. A repeat is seen only against the last record, so the cases of one record must come
  // together.
  ++e.count;
  e.last = record;
  if (e.named < e.records.size()) e.records[e.named++] = record;
}

void RecordTally::odd_flag(uint64_t number, uint8_t flag) {
  flags_seen_.set(flag);
  count(entry(RecordCode::kDeletionFlag, std::nullopt), number);
}

void RecordTally::beyond_ascii(std::size_t field, uint64_t record, std::string_view stored) {
  // A C value comes as it lies in the record: the blanks and NULs that pad it are no
  // part of the text a sentence shows.
  stored = trim_trailing_blanks(stored);
  const Utf8Kind kind = utf8_kind(stored);
  if (kind == Utf8Kind::kAscii) return;
  if (kind == Utf8Kind::kNotUtf8) {
    non_utf8_text_ = true;
    if (encoding_.utf8) not_utf8(field, record, stored);
    return;
  }
  if (!encoding_.default_cp437) return;
  // utf8_values_ counts values and the entry counts records: two such texts in record 5 add 2 and
  // 1. The first text is kept as the sample.
  if (utf8_values_++ == 0) utf8_text_.stored = std::string(cut_utf8(stored, kStoredKept));
  count(utf8_text_, record);
}

void RecordTally::not_utf8(std::size_t field, uint64_t record, std::string_view stored) {
  problem(RecordCode::kEncoding, field, record, stored, [&] {
    return "the text \"" + escape_non_utf8(stored.substr(0, kStoredKept)) +
           "\" is not UTF-8, though the table's encoding is utf-8";
  });
}

void RecordTally::push(std::vector<TalliedProblem>& out, RecordCode code,
                       std::optional<std::size_t> field, Entry& e) const {
  std::vector<uint64_t> records(e.records.begin(),
                                e.records.begin() + static_cast<std::ptrdiff_t>(e.named));
  out.push_back({code, field, e.count, std::move(records), std::move(e.text)});
}

std::optional<TalliedProblem> RecordTally::shifted(std::size_t field, Column& c) const {
  // A column counts as shifted when it is typed, none of its values was valid and at least
  // kShiftValues of them were not null.
  if (!c.field.typed || c.valid > 0 || c.non_null < kShiftValues) return std::nullopt;
  for (const RecordCode code : {RecordCode::kNumber, RecordCode::kDate, RecordCode::kLogical}) {
    std::optional<Entry>& e = c.entries[static_cast<std::size_t>(code)];
    if (!e) continue;
    std::vector<TalliedProblem> one;
    // The entry is taken out of the column, so finish reports these cases once, as a shift and not
    // also under their own code. Its records and stored sample carry over to the new problem.
    Entry moved = std::move(*e);
    e.reset();
    moved.text = "none of its " + std::to_string(c.non_null) + " values is " +
                 std::string(type_words(c.field.type)) + " (the first: \"" + moved.stored +
                 "\"): the field's bytes do not hold its type, and the header's offsets may "
                 "not match the records";
    push(one, RecordCode::kColumnShift, field, moved);
    return std::move(one.front());
  }
  return std::nullopt;
}

void RecordTally::judge_encoding(std::vector<TalliedProblem>& out) {
  // A single text that is not UTF-8 anywhere in the table rules this out, for then utf-8 would not
  // read all of it.
  if (!encoding_.default_cp437 || utf8_text_.count == 0 || non_utf8_text_) return;
  utf8_text_.text = std::to_string(utf8_values_) + " text value" +
                    (utf8_values_ == 1 ? " holds" : "s hold") + " UTF-8 (the first: \"" +
                    utf8_text_.stored +
                    "\"), but the table names no code page and reads as cp437: "
                    "--encoding utf-8 reads it";
  push(out, RecordCode::kEncoding, std::nullopt, utf8_text_);
}

RecordCheck RecordTally::finish() {
  std::vector<TalliedProblem>& out = check_.problems;
  if (auto& flags = table_entries_[static_cast<std::size_t>(RecordCode::kDeletionFlag)]) {
    flags->text = flags_sentence(flags_seen_);
  }
  for (std::size_t code = 0; code < kRecordCodes; ++code) {
    if (code == static_cast<std::size_t>(RecordCode::kEncoding)) judge_encoding(out);
    if (table_entries_[code])
      push(out, static_cast<RecordCode>(code), std::nullopt, *table_entries_[code]);
  }
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Column& c = columns_[i];
    // This must run before the loop, since it empties an entry that the loop would otherwise push.
    // Its result goes out at the place of kColumnShift, so a column's problems stay in code order.
    std::optional<TalliedProblem> shift = shifted(i, c);
    for (std::size_t code = 0; code < kRecordCodes; ++code) {
      if (shift && code == static_cast<std::size_t>(RecordCode::kColumnShift)) {
        out.push_back(std::move(*shift));
      }
      if (c.entries[code]) push(out, static_cast<RecordCode>(code), i, *c.entries[code]);
    }
  }
  // The result is moved out before the reset, which would drop it. The tally then has no columns.
  RecordCheck done = std::move(check_);
  *this = RecordTally({}, encoding_);
  return done;
}

}  // namespace tabscope
