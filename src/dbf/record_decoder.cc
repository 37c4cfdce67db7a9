#include "dbf/record_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "base/base64.h"
#include "base/text.h"
#include "dbf/code_page.h"
#include "dbf/dbf_format.h"
#include "dbf/field_values.h"

namespace tabscope {
namespace {

// How a field's bytes are read.
enum class Form : uint8_t {
  kChar,           // C: text, trailing blanks and NULs removed
  kNumber,         // N, F: digits as stored
  kDate,           // D: YYYYMMDD
  kLogical,        // L
  kMemoDigits,     // a memo block number in ASCII digits
  kMemoInt,        // a memo block number as a 4-byte integer (Visual FoxPro)
  kDatetime,       // T: Julian day and milliseconds (Visual FoxPro)
  kCurrency,       // Y: int64 / 10 000
  kIntLe,          // I: a little-endian integer of 1, 2, 4 or 8 bytes
  kIntFlipped,     // I and + of dBASE 7: big-endian, the sign bit flipped
  kDoubleLe,       // B of Visual FoxPro
  kDoubleFlipped,  // O of dBASE 7: big-endian, sign-flipped
  kTimestamp,      // @ of dBASE 7: a sign-flipped double of milliseconds
  kVarying,        // V and Q: the length in the last byte when _NullFlags says so
  kRaw,            // any other type: its bytes in base64
};

struct Plan {
  Form form = Form::kRaw;
  std::size_t offset = 0;
  std::size_t size = 0;
  bool binary = false;        // text that is bytes: base64
  int null_bit = -1;          // its bit in _NullFlags: set, the value is null
  int length_bit = -1;        // V, Q: set, the last byte holds the length
  bool bits_outside = false;  // a bit it needs lies outside the _NullFlags field
  bool skipped = false;       // see RecordDecoder::skip_column
};

constexpr char kNullFlagsType = '0';

bool is_memo_letter(char type) {
  return type == 'M' || type == 'G' || type == 'P' || type == 'W' || type == 'B';
}

Form memo_form(std::size_t size) {
  return size == 4 ? Form::kMemoInt : Form::kMemoDigits;
}

// The form of `f` in a table of `dialect`: the type letter decides, and where a letter
// means two things, the field's size.
Form form_of(const TableField& f, Dialect dialect) {
  const auto size = static_cast<std::size_t>(f.size);
  switch (f.type) {
    case 'C':
      return Form::kChar;
    case 'N':
    case 'F':
      return Form::kNumber;
    case 'D':
      return Form::kDate;
    case 'L':
      return Form::kLogical;
    case 'T':
      return size == 8 ? Form::kDatetime : Form::kRaw;
    case 'Y':
      return size == 8 ? Form::kCurrency : Form::kRaw;
    case 'I':
      if (dialect == Dialect::kDbase7) return size == 4 ? Form::kIntFlipped : Form::kRaw;
      return size == 1 || size == 2 || size == 4 || size == 8 ? Form::kIntLe : Form::kRaw;
    case '+':
      return size == 4 ? Form::kIntFlipped : Form::kRaw;
    case 'O':
      return size == 8 ? Form::kDoubleFlipped : Form::kRaw;
    case '@':
      return size == 8 ? Form::kTimestamp : Form::kRaw;
    case 'V':
    case 'Q':
      return Form::kVarying;
    case 'B':
      if (size == 8) return Form::kDoubleLe;
      return memo_form(size);
    default:
      break;
  }
  return is_memo_letter(f.type) ? memo_form(size) : Form::kRaw;
}

bool binary_of(const TableField& f) {
  switch (f.type) {
    case 'G':
    case 'P':
    case 'W':
    case 'B':
    case 'Q':
      return true;
    case 'M':
    case 'V':
      return (f.flags & kVfpFlagBinary) != 0 && (f.flags & kVfpFlagAutoincrement) == 0;
    default:
      return false;
  }
}

uint64_t get_be(std::span<const uint8_t> b) {
  uint64_t v = 0;
  for (uint8_t byte : b) v = (v << 8) | byte;
  return v;
}

uint64_t get_le(std::span<const uint8_t> b) {
  uint64_t v = 0;
  for (std::size_t i = b.size(); i > 0; --i) v = (v << 8) | b[i - 1];
  return v;
}

// dBASE 7 stores a double with its sign bit set when positive and all its bits
// inverted when negative, so that the bytes sort as the numbers do.
double flipped_double(uint64_t bits) {
  bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

// A stored value shown in a problem's sentence: in quotes, control bytes as '?'.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return out + "\"";
}

std::string hex_of(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) out += hex_byte(b).substr(0, 2);
  return out + "h";
}

}  // namespace

struct RecordDecoder::Impl {
  Impl(const TableHeader& h, std::string_view encoding, MemoReader* m)
      : header(h), text(encoding), memo(m) {}

  TableHeader header;
  TextDecoder text;
  MemoReader* memo;
  std::vector<Plan> plans;  // one per column
  std::size_t null_flags_at = 0;
  std::size_t null_flags_size = 0;
  std::size_t record_bytes = 1;  // the bytes the fields reach to
  std::vector<uint8_t> padded;   // a short record, filled with blanks
  bool text_as_stored = false;   // see keep_text_as_stored
  bool judge_only = false;       // see judge_values_only
};

namespace {

void plan_null_bits(std::vector<Plan>& plans, const TableHeader& h,
                    const std::vector<std::size_t>& fields, std::size_t flag_bits) {
  // Each varying field takes a bit for its length, then each nullable field one for
  // null, in field order.
  int bit = 0;
  for (std::size_t c = 0; c < plans.size(); ++c) {
    const TableField& f = h.fields[fields[c]];
    if (f.type == 'V' || f.type == 'Q') plans[c].length_bit = bit++;
    if (f.flags & kVfpFlagNullable) plans[c].null_bit = bit++;
    plans[c].bits_outside = bit > 0 && static_cast<std::size_t>(bit) > flag_bits &&
                            (plans[c].length_bit >= 0 || plans[c].null_bit >= 0);
  }
}

// The columns' names: a name that repeats an earlier one (or "_record" or "_deleted")
// gets the first of "_2", "_3" ... that no field has and no column took.
std::vector<std::string> unique_names(std::vector<std::string> names) {
  std::unordered_set<std::string> taken(names.begin(), names.end());
  // The keys the JSON form puts before the fields are no field's: such a name is one
  // that repeats them.
  std::unordered_set<std::string> seen = {"_record", "_deleted"};
  for (std::string& name : names) {
    if (seen.insert(name).second) continue;
    for (int n = 2;; ++n) {
      std::string candidate = name + "_" + std::to_string(n);
      if (taken.insert(candidate).second) {
        name = std::move(candidate);
        seen.insert(name);
        break;
      }
    }
  }
  return names;
}

}  // namespace

RecordDecoder::RecordDecoder(const TableHeader& header, std::string_view encoding, MemoReader* memo)
    : impl_(std::make_unique<Impl>(header, encoding, memo)) {
  const TableHeader& h = impl_->header;
  std::vector<std::size_t> fields;
  std::vector<std::string> names;
  // A field that begins past a record (the bytes each takes in the file, or its header's
  // length) has no bytes in any: its values are null, and no record is padded out to
  // reach it; one that only runs past the end is padded with blanks, as a short record is.
  const std::size_t record_length = std::max<std::size_t>({h.record_stride, h.record_length, 1});
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const TableField& f = h.fields[i];
    const auto offset = static_cast<std::size_t>(std::max<int64_t>(f.offset, 0));
    const auto size = static_cast<std::size_t>(std::max<int64_t>(f.size, 0));
    const bool within = offset < record_length;
    if (within) impl_->record_bytes = std::max(impl_->record_bytes, offset + size);
    if (f.type == kNullFlagsType && h.dialect == Dialect::kVisualFoxPro) {
      impl_->null_flags_at = within ? offset : 0;
      impl_->null_flags_size = within ? size : 0;
      continue;
    }
    Plan plan;
    plan.form = form_of(f, h.dialect);
    plan.offset = within ? offset : 0;
    plan.size = within ? size : 0;
    plan.skipped = !within;
    plan.binary = binary_of(f);
    impl_->plans.push_back(plan);
    fields.push_back(i);
    names.push_back(impl_->text.decode(f.stored_name));
  }
  names = unique_names(std::move(names));
  for (std::size_t c = 0; c < fields.size(); ++c)
    columns_.push_back({fields[c], std::move(names[c])});
  plan_null_bits(impl_->plans, h, fields, impl_->null_flags_size * 8);
  values_.resize(columns_.size());
}

RecordDecoder::~RecordDecoder() = default;

void RecordDecoder::keep_text_as_stored() {
  impl_->text_as_stored = true;
}

void RecordDecoder::judge_values_only() {
  impl_->judge_only = true;
}

void RecordDecoder::skip_column(std::size_t column) {
  if (column < impl_->plans.size()) impl_->plans[column].skipped = true;
}

namespace {

// Decodes one record into the decoder's values, texts and problems.
class RecordPass {
 public:
  RecordPass(const RecordDecoder::Impl& impl, TextDecoder& text, std::span<const uint8_t> record,
             std::vector<FieldValue>& values, std::string& texts,
             std::vector<RecordProblem>& problems, std::size_t& problem_count)
      : impl_(impl),
        text_(text),
        record_(record),
        values_(values),
        texts_(texts),
        problems_(problems),
        problem_count_(problem_count) {}

  void column(int c, const Plan& plan);
  void problem(std::string_view code, int column, std::string text);
  bool flag(int bit) const {
    const std::size_t byte = impl_.null_flags_at + static_cast<std::size_t>(bit) / 8;
    if (bit < 0 || static_cast<std::size_t>(bit) / 8 >= impl_.null_flags_size) return false;
    return (record_[byte] >> (bit % 8)) & 1;
  }

 private:
  FieldValue& start(int c, ValueKind kind) {
    FieldValue& v = values_[static_cast<std::size_t>(c)];
    v = FieldValue{};
    v.kind = kind;
    v.at = static_cast<uint32_t>(texts_.size());
    return v;
  }
  void finish(FieldValue& v) { v.size = static_cast<uint32_t>(texts_.size() - v.at); }
  bool in_record(std::string_view bytes) const {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    return !bytes.empty() && p >= record_.data() &&
           p + bytes.size() <= record_.data() + record_.size();
  }
  void text_value(int c, std::string_view bytes, bool binary);
  void as_stored(int c, std::string_view bytes);
  void stored_bytes(int c, std::span<const uint8_t> bytes);
  void number(int c, std::string_view raw);
  void date(int c, std::string_view raw);
  void logical(int c, std::string_view raw);
  void memo(int c, const Plan& plan, std::span<const uint8_t> raw);
  void memo_block(int c, uint64_t block, std::string_view as_text);
  void datetime(int c, int64_t day, int64_t ms, std::span<const uint8_t> raw, bool julian);
  void varying(int c, const Plan& plan, std::span<const uint8_t> raw);
  // The binary forms of Visual FoxPro and dBASE 7.
  void fixed(int c, const Plan& plan, std::span<const uint8_t> raw);

  const RecordDecoder::Impl& impl_;
  TextDecoder& text_;
  std::span<const uint8_t> record_;
  std::vector<FieldValue>& values_;
  std::string& texts_;
  std::vector<RecordProblem>& problems_;
  std::size_t& problem_count_;
};

std::string_view chars(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void RecordPass::problem(std::string_view code, int column, std::string text) {
  if (problem_count_ == problems_.size()) problems_.emplace_back();
  RecordProblem& p = problems_[problem_count_++];
  p.code = code;
  p.column = column;
  p.text = std::move(text);
}

void RecordPass::text_value(int c, std::string_view bytes, bool binary) {
  FieldValue& v = start(c, ValueKind::kText);
  v.binary = binary;
  if (binary) {
    append_base64({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, texts_);
  } else if ((impl_.text_as_stored || TextDecoder::keeps(bytes)) && in_record(bytes)) {
    // Text that stands as stored within the record is viewed there, not copied.
    v.stored = true;
    v.at = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(bytes.data()) - record_.data());
    v.size = static_cast<uint32_t>(bytes.size());
    return;
  } else if (impl_.text_as_stored || TextDecoder::keeps(bytes)) {
    texts_.append(bytes);
  } else {
    texts_.append(text_.decode(bytes));
  }
  finish(v);
}

void RecordPass::as_stored(int c, std::string_view bytes) {
  text_value(c, trim_blanks(bytes), false);
}

void RecordPass::stored_bytes(int c, std::span<const uint8_t> bytes) {
  text_value(c, chars(bytes), true);
}

void RecordPass::number(int c, std::string_view raw) {
  FieldValue& v = start(c, ValueKind::kNumber);
  bool overflow = false;
  const Parsed parsed =
      impl_.judge_only ? number_check(raw, overflow) : number_form(raw, texts_, overflow);
  if (parsed == Parsed::kValue) return finish(v);
  texts_.resize(v.at);
  if (parsed == Parsed::kNull) {
    v = FieldValue{};
    v.overflow = overflow;
    return;
  }
  problem(kProblemNumber, c, quoted(trim_blanks(raw)) + " is not a number");
  as_stored(c, raw);
}

void RecordPass::date(int c, std::string_view raw) {
  FieldValue& v = start(c, ValueKind::kText);
  const Parsed parsed = impl_.judge_only ? date_check(raw) : date_form(raw, texts_);
  if (parsed == Parsed::kValue) return finish(v);
  texts_.resize(v.at);
  v = FieldValue{};
  if (parsed == Parsed::kNull) return;
  problem(kProblemDate, c, quoted(trim_blanks(raw)) + " is not a date");
  as_stored(c, raw);
}

void RecordPass::logical(int c, std::string_view raw) {
  bool truth = false;
  const Parsed parsed = logical_form(raw, truth);
  if (parsed == Parsed::kNull) {
    values_[static_cast<std::size_t>(c)] = FieldValue{};
    return;
  }
  if (parsed == Parsed::kValue) {
    FieldValue& v = start(c, ValueKind::kBool);
    v.truth = truth;
    return;
  }
  problem(kProblemLogical, c, quoted(raw) + " is not a logical value");
  as_stored(c, raw);
}

void RecordPass::memo_block(int c, uint64_t block, std::string_view as_text) {
  values_[static_cast<std::size_t>(c)] = FieldValue{};
  if (block == 0 || impl_.memo == nullptr) return;
  const MemoRead& read = impl_.memo->read(block);
  if (!read.code.empty()) {
    problem(read.code, c, read.problem);
    return as_stored(c, as_text);
  }
  const Plan& plan = impl_.plans[static_cast<std::size_t>(c)];
  text_value(c, chars(read.bytes), plan.binary || read.binary);
}

void RecordPass::memo(int c, const Plan& plan, std::span<const uint8_t> raw) {
  if (plan.form == Form::kMemoInt) {
    const uint64_t block = get_le32(raw, 0);
    return memo_block(c, block, std::to_string(block));
  }
  const std::string_view digits = trim_blanks(chars(raw));
  if (digits.empty()) {
    values_[static_cast<std::size_t>(c)] = FieldValue{};
    return;
  }
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
    problem(kProblemMemoPointer, c, quoted(digits) + " is not a memo block number");
    return as_stored(c, digits);
  }
  uint64_t block = 0;
  for (char d : digits)
    block = std::min<uint64_t>(block * 10 + static_cast<uint64_t>(d - '0'), uint64_t{1} << 48);
  memo_block(c, block, digits);
}

void RecordPass::datetime(int c, int64_t day, int64_t ms, std::span<const uint8_t> raw,
                          bool julian) {
  FieldValue& v = start(c, ValueKind::kText);
  const int64_t ordinal = julian ? day_of_julian(day) : day;
  if (datetime_form(ordinal, ms, texts_) == Parsed::kValue) return finish(v);
  texts_.resize(v.at);
  v = FieldValue{};
  problem(kProblemDatetime, c,
          hex_of(raw) + " is no date and time (day " + std::to_string(day) + ", " +
              std::to_string(ms) + " ms" + (ms >= 86'400'000 ? ", a day or more" : "") + ")");
  stored_bytes(c, raw);
}

void RecordPass::varying(int c, const Plan& plan, std::span<const uint8_t> raw) {
  std::span<const uint8_t> bytes = raw;
  if (flag(plan.length_bit) && !raw.empty()) {
    bytes = raw.first(std::min<std::size_t>(raw.back(), raw.size() - 1));
  }
  text_value(c, chars(bytes), plan.binary);
}

void RecordPass::column(int c, const Plan& plan) {
  const std::span<const uint8_t> raw = record_.subspan(plan.offset, plan.size);
  if (plan.bits_outside) {
    problem(kProblemNullFlags, c,
            "its _NullFlags bit lies outside the flag field's " +
                std::to_string(impl_.null_flags_size) + " bytes");
  }
  if (flag(plan.null_bit) || plan.skipped) {
    values_[static_cast<std::size_t>(c)] = FieldValue{};
    return;
  }
  switch (plan.form) {
    case Form::kChar:
      return text_value(c, trim_trailing_blanks(chars(raw)), false);
    case Form::kNumber:
      return number(c, chars(raw));
    case Form::kDate:
      return date(c, chars(raw));
    case Form::kLogical:
      return logical(c, chars(raw));
    case Form::kMemoDigits:
    case Form::kMemoInt:
      return memo(c, plan, raw);
    case Form::kVarying:
      return varying(c, plan, raw);
    case Form::kRaw:
      return stored_bytes(c, raw);
    default:
      break;
  }
  fixed(c, plan, raw);
}

void RecordPass::fixed(int c, const Plan& plan, std::span<const uint8_t> raw) {
  FieldValue& v = values_[static_cast<std::size_t>(c)];
  if (is_blank(chars(raw)) && plan.form != Form::kIntLe && plan.form != Form::kCurrency &&
      plan.form != Form::kDoubleLe) {
    v = FieldValue{};
    return;
  }
  switch (plan.form) {
    case Form::kDatetime:
      if (get_le32(raw, 0) == 0) {
        v = FieldValue{};
        return;
      }
      return datetime(c, get_le32(raw, 0), get_le32(raw, 4), raw, true);
    case Form::kTimestamp: {
      const double ms = std::bit_cast<double>(get_be(raw));
      if (!(ms >= 0 && ms < 1e18)) return datetime(c, -1, 0, raw, false);
      const auto whole = static_cast<int64_t>(ms);
      return datetime(c, whole / 86'400'000, whole % 86'400'000, raw, false);
    }
    default:
      break;
  }
  FieldValue& n = start(c, ValueKind::kNumber);
  switch (plan.form) {
    case Form::kCurrency:
      append_scaled(static_cast<int64_t>(get_le(raw)), 4, texts_);
      break;
    case Form::kIntLe: {
      const uint64_t u = get_le(raw);
      const int shift = 64 - 8 * static_cast<int>(raw.size());
      texts_.append(std::to_string(static_cast<int64_t>(u << shift) >> shift));
      break;
    }
    case Form::kIntFlipped:
      texts_.append(std::to_string(static_cast<int32_t>(get_be(raw) ^ 0x80000000u)));
      break;
    case Form::kDoubleLe:
      append_double(std::bit_cast<double>(get_le(raw)), texts_);
      break;
    default:
      append_double(flipped_double(get_be(raw)), texts_);
      break;
  }
  finish(n);
  if (is_non_finite_word(std::string_view(texts_).substr(n.at, n.size))) n.kind = ValueKind::kText;
}

}  // namespace

void RecordDecoder::decode(std::span<const uint8_t> record) {
  texts_.clear();
  problem_count_ = 0;
  Impl& impl = *impl_;
  if (record.size() < impl.record_bytes) {
    impl.padded.assign(impl.record_bytes, ' ');
    std::copy(record.begin(), record.end(), impl.padded.begin());
    record = impl.padded;
  }
  record_ = record;
  RecordPass pass(impl, impl.text, record, values_, texts_, problems_, problem_count_);
  const uint8_t flag = record.empty() ? kDbfLiveRecord : record[0];
  deleted_ = flag == kDbfDeletedRecord;
  if (flag != kDbfLiveRecord && flag != kDbfDeletedRecord) {
    pass.problem(
        kProblemDeletionFlag, -1,
        flag == kDbfFileEnd
            ? "the flag byte is 1Ah, an end-of-file mark inside the records"
            : "the flag byte is " + hex_byte(flag) + ", neither 20h (live) nor 2Ah (deleted)");
  }
  for (std::size_t c = 0; c < impl.plans.size(); ++c)
    pass.column(static_cast<int>(c), impl.plans[c]);
}

}  // namespace tabscope
