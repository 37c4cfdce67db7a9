#include "records/csv_form.h"

#include <cstdint>
#include <cstring>

namespace tabscope {
namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Whether any byte of `word` is `c`: a byte of x ^ c*kEveryByte is 0 exactly there.
constexpr bool has_byte(uint64_t word, char c) {
  const uint64_t x = word ^ (static_cast<uint8_t>(c) * kEveryByte);
  return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

bool needs_quotes(char c) {
  return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// Whether `field` holds a comma, a quote, CR or LF: eight bytes at a time, for most
// fields hold none.
bool needs_quotes(std::string_view field) {
  std::size_t at = 0;
  for (; at + sizeof(uint64_t) <= field.size(); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, field.data() + at, sizeof word);
    if (has_byte(word, ',') || has_byte(word, '"') || has_byte(word, '\r') ||
        has_byte(word, '\n')) {
      return true;
    }
  }
  for (; at < field.size(); ++at) {
    if (needs_quotes(field[at])) return true;
  }
  return false;
}

}  // namespace

// Writes `field` at `at` as one CSV field, which takes at most 2 * its size + 2 bytes;
// returns where it ends.
char* put_csv_field(std::string_view field, char* at) {
  if (!needs_quotes(field)) {
    std::memcpy(at, field.data(), field.size());
    return at + field.size();
  }
  *at++ = '"';
  // The runs between quotes as they are, each quote doubled.
  for (std::size_t quote = field.find('"'); quote != std::string_view::npos;
       quote = field.find('"')) {
    std::memcpy(at, field.data(), quote + 1);
    at += quote + 1;
    *at++ = '"';
    field.remove_prefix(quote + 1);
  }
  std::memcpy(at, field.data(), field.size());
  at += field.size();
  *at++ = '"';
  return at;
}

void append_csv_field(std::string_view field, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 2 * field.size() + 2);
  char* const end = put_csv_field(field, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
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
  // Room for the longest the row can be, taken once; what is left is given back.
  const std::span<const FieldValue> values = decoder.values();
  std::size_t room = 6 + 1;  // "false," and the newline
  for (const FieldValue& v : values) room += 2 * std::size_t{v.size} + 2 + 6;
  const std::size_t start = out.size();
  out.resize(start + room);
  char* at = out.data() + start;
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  bool first = true;
  if (deleted_) {
    put(decoder.deleted() ? "true" : "false");
    first = false;
  }
  for (const FieldValue& v : values) {
    if (!first) *at++ = ',';
    first = false;
    switch (v.kind) {
      case ValueKind::kNull:
        break;
      case ValueKind::kBool:
        put(v.truth ? "true" : "false");
        break;
      case ValueKind::kNumber:
        put(decoder.text(v));
        break;
      case ValueKind::kText:
        at = put_csv_field(decoder.text(v), at);
        break;
    }
  }
  *at++ = '\n';
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace tabscope
