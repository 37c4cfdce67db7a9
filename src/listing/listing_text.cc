#include "listing/listing_text.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/cp437.h"
#include "base/number_text.h"
#include "base/printable.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tabscope {
namespace {

constexpr std::size_t kNameWidth = 10;

int digits(int64_t n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// Room for any of a line's numbers: 20 characters at most, a sign included, since no
// column is wider than a number of 20 digits.
constexpr std::size_t kNumberRoom = 24;

// Writes `value` right-aligned in at least `width` characters at `at`; returns the end.
char* put_right(char* at, int64_t value, int width) {
  std::array<char, kNumberRoom> text;
  char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  for (auto pad = width - (end - text.data()); pad > 0; --pad) *at++ = ' ';
  return std::copy(text.data(), end, at);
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
    // Printable ASCII, most of every text, stands for itself: a run of it in one append.
    std::size_t run = 0;
    while (run < text.size() && text[run] >= 0x20 && text[run] < 0x7F) ++run;
    if (run > 0) {
      out.append(text.substr(0, run));
      text.remove_prefix(run);
      count += run;
      continue;
    }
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

// A field's line, its numbers and blanks put together on the stack and appended at
// once: most of the listing is such lines.
void put_field_line(std::string& out, std::size_t number, const TableField& f,
                    std::string_view name, const Columns& c) {
  std::array<char, kNumberRoom + 1> head;
  char* end = put_right(head.data(), static_cast<int64_t>(number), c.number);
  *end++ = ' ';
  out.append(head.data(), end);
  const std::size_t from = out.size();
  const std::size_t shown = put_shown(out, name);
  // The name upper-cased: its ASCII letters, the only bytes a-z of what was appended
  // (the UTF-8 of any other character is all bytes of 80h and above).
  for (std::size_t i = from; i < out.size(); ++i) out[i] = ascii_upper(out[i]);
  std::array<char, kNameWidth + 6 + 2 * kNumberRoom> tail;
  end = std::fill_n(tail.data(), kNameWidth - std::min(shown, kNameWidth) + 1, ' ');
  const auto type = static_cast<uint8_t>(f.type);
  *end++ = type > 0x20 && type < 0x7F ? f.type : '?';
  end = std::fill_n(end, 2, ' ');
  end = put_right(end, f.length, 3);
  *end++ = ' ';
  end = put_right(end, f.decimals, c.decimals);
  *end++ = '\n';
  out.append(tail.data(), end);
}

std::string heading(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  const std::string encoding = t.encoding.name.empty() ? "unknown code page" : t.encoding.name;
  return printable(table.file) + " (" + std::string(dialect_name(t.header.dialect)) + ", " +
         encoding + ")\n";
}

// "CODE in FIELD: TEXT (N records: A, B, C ...)" ("CODE: TEXT ..." for a record-wide one),
// the field named as the listing shows it.
void put_record_problem(std::string& out, const ListedTable& table, const TalliedProblem& p) {
  out += record_code_name(p.code);
  if (p.field) {
    out += " in ";
    put_shown(out, table.survey.name(*p.field));
  }
  out += ": ";
  put_shown(out, p.text);
  out += " (" + counted(p.count, "record", "records");
  for (std::size_t i = 0; i < p.records.size(); ++i) {
    out += (i == 0 ? ": " : ", ") + std::to_string(p.records[i]);
  }
  out += p.count > p.records.size() ? " ...)" : ")";
}

// "N records read, N deleted, N problems", the problems of the header and the records.
std::string records_summary(const ListedTable& table) {
  const RecordCheck& r = *table.records;
  const std::size_t problems = table.survey.problems.size() + r.problems.size();
  return counted(r.records_read, "record", "records") + " read, " +
         std::to_string(r.deleted_records) + " deleted, " +
         counted(problems, "problem", "problems");
}

}  // namespace

std::string text_table(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  const TableHeader& h = t.header;
  std::string text = heading(table);
  const Columns c = columns_for(h.fields);
  text.reserve(text.size() + 32 * (h.fields.size() + 2));
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    put_field_line(text, i + 1, h.fields[i], t.name(i), c);
  }
  const RecordBytes bytes = record_bytes(h);
  text += "Bytes Used: " + std::to_string(bytes.used) + "  Plus " + std::to_string(bytes.memo) +
          " Memo Bytes  " + std::to_string(h.record_count) + " Records\n";
  for (const HeaderProblem& p : t.problems) {
    text += "  problem: ";
    put_shown(text, p.text);
    text += "\n";
  }
  if (!table.records) return text;
  for (const TalliedProblem& p : table.records->problems) {
    text += "  problem: ";
    put_record_problem(text, table, p);
    text += "\n";
  }
  return text + records_summary(table) + "\n";
}

std::string check_lines(const ListedTable& table) {
  std::string lines;
  for (const HeaderProblem& p : table.survey.problems) {
    lines += printable(table.file) + ": ";
    put_shown(lines, p.text);
    lines += "\n";
  }
  if (!table.records || (lines.empty() && table.records->problems.empty())) return lines;
  for (const TalliedProblem& p : table.records->problems) {
    lines += printable(table.file) + ": ";
    put_record_problem(lines, table, p);
    lines += "\n";
  }
  return lines + printable(table.file) + ": " + records_summary(table) + "\n";
}

std::string text_error_line(const ListedTable& table) {
  const TableSurvey& t = table.survey;
  std::string line = table.file + ": " + t.status.text();
  if (!t.status.reason().empty()) line += " (" + t.status.reason() + ")";
  return printable(line) + "\n";
}

}  // namespace tabscope
