#include "listing/listing_text.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "base/utf8.h"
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

Columns columns_for(const std::vector<TableField>& fields) {
  Columns c;
  c.number = std::max(c.number, digits(static_cast<int64_t>(fields.size())));
  for (const TableField& f : fields) c.decimals = std::max(c.decimals, digits(f.decimals));
  return c;
}

// Appends decoded text (UTF-8) with no control character in it: C0 controls and 7Fh
// as their code page 437 glyphs, as the screens show such bytes, the C1 controls as
// '?'. Returns the characters appended.
std::size_t put_shown(std::string& out, std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    const Utf8Decode d = decode_utf8(text);
    const std::size_t length = d.kind == Utf8Decode::kChar ? d.length : 1;
    if (d.kind != Utf8Decode::kChar || (d.code_point >= 0x80 && d.code_point <= 0x9F)) {
      out.push_back('?');
    } else if (d.code_point < 0x20 || d.code_point == 0x7F) {
      out += utf8_encode(cp437_to_unicode(static_cast<uint8_t>(d.code_point)));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
    ++count;
  }
  return count;
}

void put_field_line(std::string& out, std::size_t number, const TableField& f,
                    std::string_view name, const Columns& c) {
  put_right(out, static_cast<int64_t>(number), c.number);
  out.push_back(' ');
  const std::size_t shown = put_shown(out, name);
  out.append(kNameWidth - std::min(shown, kNameWidth), ' ');
  out.push_back(' ');
  const auto type = static_cast<uint8_t>(f.type);
  out.push_back(type > 0x20 && type < 0x7F ? f.type : '?');
  out.append("  ");
  put_right(out, f.length, 3);
  out.push_back(' ');
  put_right(out, f.decimals, c.decimals);
  out.push_back('\n');
}

std::string heading(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  const std::string encoding = t.encoding.name.empty() ? "unknown code page" : t.encoding.name;
  return printable(table.file) + " (" + std::string(dialect_name(t.header.dialect)) + ", " +
         encoding + ")\n";
}

}  // namespace

std::string text_table(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  const TableHeader& h = t.header;
  std::string text = heading(table);
  const Columns c = columns_for(h.fields);
  text.reserve(text.size() + 32 * (h.fields.size() + 2));
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    // Upper-casing ASCII letters leaves the UTF-8 of other characters as it is.
    const std::string name = ascii_upper(t.name(i));
    put_field_line(text, i + 1, h.fields[i], name, c);
  }
  const RecordBytes bytes = table_bytes(h);
  text += "Bytes Used: " + std::to_string(bytes.used) + "  Plus " + std::to_string(bytes.memo) +
          " Memo Bytes  " + std::to_string(h.record_count) + " Records\n";
  for (const HeaderProblem& p : t.problems) {
    text += "  problem: ";
    put_shown(text, p.text);
    text += "\n";
  }
  return text;
}

std::string check_lines(const ListedTable& table) {
  std::string lines;
  for (const HeaderProblem& p : table.survey.problems) {
    lines += printable(table.file) + ": ";
    put_shown(lines, p.text);
    lines += "\n";
  }
  return lines;
}

std::string text_error_line(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  std::string line = table.file + ": " + error_words(t.status);
  if (!t.reason.empty()) line += " (" + t.reason + ")";
  return printable(line) + "\n";
}

}  // namespace tabscope
