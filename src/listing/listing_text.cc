#include "listing/listing_text.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "listing/printable.h"

namespace tabscope {
namespace {

constexpr std::size_t kNameWidth = 10;

int digits(int64_t n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// Appends `value` right-aligned in at least `width` characters.
void put_right(std::string& out, int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - text))), ' ');
  out.append(text, end);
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

void put_field_line(std::string& out, std::size_t number, const DbfField& f, const Columns& c) {
  put_right(out, static_cast<int64_t>(number), c.number);
  out.push_back(' ');
  out += cp437_to_utf8(f.name);
  // Each byte of the name is one glyph, so padding by bytes pads by characters.
  out.append(kNameWidth - std::min(f.name.size(), kNameWidth), ' ');
  out.push_back(' ');
  out.push_back(f.type);
  out.append("  ");
  put_right(out, f.length, 3);
  out.push_back(' ');
  put_right(out, listed_decimals(f), c.decimals);
  out.push_back('\n');
}

}  // namespace

std::string text_table(const ListedTable& table) {
  const DbfHeader& h = table.inspection.header;
  std::string text = printable(table.file) + "\n";
  const Columns c = columns_for(h.fields);
  text.reserve(text.size() + 32 * (h.fields.size() + 2));
  for (std::size_t i = 0; i < h.fields.size(); ++i) put_field_line(text, i + 1, h.fields[i], c);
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
