#include "program/listing_text.h"

#include <algorithm>

#include "base/cp437.h"
#include "program/printable.h"

namespace tabscope {
namespace {

constexpr std::size_t kNameWidth = 10;

int digits(int64_t n) {
  return static_cast<int>(std::to_string(n).size());
}

// `value` right-aligned in at least `width` characters.
std::string right(int64_t value, int width) {
  const std::string text = std::to_string(value);
  return std::string(static_cast<std::size_t>(std::max(0, width - digits(value))), ' ') + text;
}

// The widths of the number and decimals columns: the screen's, or wider when a value
// needs it, the same for every line of the table.
struct Columns {
  int number = 3;
  int decimals = 2;
};

Columns columns_for(const std::vector<DbfField>& fields) {
  Columns c;
  c.number = std::max(c.number, digits(static_cast<int64_t>(fields.size())));
  for (const DbfField& f : fields) c.decimals = std::max(c.decimals, digits(listed_decimals(f)));
  return c;
}

std::string field_line(std::size_t number, const DbfField& f, const Columns& c) {
  // Each byte of the name is one glyph, so padding by bytes pads by characters.
  const std::size_t pad = kNameWidth - std::min(f.name.size(), kNameWidth);
  return right(static_cast<int64_t>(number), c.number) + " " + cp437_to_utf8(f.name) +
         std::string(pad, ' ') + " " + f.type + "  " + right(f.length, 3) + " " +
         right(listed_decimals(f), c.decimals) + "\n";
}

}  // namespace

std::string text_table(const ListedTable& table) {
  const DbfHeader& h = table.inspection.header;
  std::string text = printable(table.file) + "\n";
  const Columns c = columns_for(h.fields);
  for (std::size_t i = 0; i < h.fields.size(); ++i) text += field_line(i + 1, h.fields[i], c);
  const RecordBytes bytes = record_bytes(h.fields);
  text += "Bytes Used: " + std::to_string(bytes.used) + "  Plus " + std::to_string(bytes.memo) +
          " Memo Bytes  " + std::to_string(h.record_count) + " Records\n";
  return text;
}

std::string text_error_line(const ListedTable& table) {
  const TableInspection& t = table.inspection;
  std::string line = table.file + ": " + error_words(t.status);
  if (!t.reason.empty()) line += " (" + t.reason + ")";
  return printable(line) + "\n";
}

}  // namespace tabscope
