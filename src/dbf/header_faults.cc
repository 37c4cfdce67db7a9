#include "dbf/header_faults.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "base/number_text.h"
#include "base/text.h"

namespace tabscope {
namespace {

std::string n(uint64_t value) {
  return std::to_string(value);
}

std::string records(uint64_t count) {
  return counted(count, "record", "records");
}

std::string field_words(std::size_t i, const std::vector<std::string>& names) {
  const std::string& name = i < names.size() ? names[i] : std::string();
  return "field " + n(i + 1) + (name.empty() ? "" : " " + name);
}

using Problems = std::vector<HeaderProblem>;

// The records' bytes held against the file's size.
void check_size(Problems& out, const TableHeader& h, uint64_t file_size) {
  const uint64_t length = h.record_length;
  const uint64_t counted = h.header_length + uint64_t{h.record_count} * length;
  const uint64_t after_header = file_size - std::min<uint64_t>(file_size, h.header_length);
  if (file_size < counted) {
    const uint64_t whole = length == 0 ? 0 : after_header / length;
    out.push_back({"file_short", "the file holds " + n(file_size) + " bytes, fewer than the " +
                                     n(counted) + " of its header and " + records(h.record_count) +
                                     " of " + n(length) + " bytes: " + n(whole) +
                                     (whole == 1 ? " whole record is" : " whole records are") +
                                     " there"});
    return;
  }
  // The bytes after the counted records, less the end mark, that make whole records.
  const uint64_t rest = file_size - counted;
  if (length == 0 || rest < 1 + length) return;
  const uint64_t held = (after_header - 1) / length;
  out.push_back({"file_long", "the file holds " + records(held) + " of " + n(length) +
                                  " bytes after its header, but the header counts " +
                                  n(h.record_count) + ": the count is probably too low"});
}

void check_layout(Problems& out, const TableHeader& h) {
  int64_t sum = 1;
  for (const TableField& f : h.fields) sum += f.size;
  if (h.record_length != sum) {
    out.push_back({"record_length", "the record length is " + n(h.record_length) +
                                        ", but the deletion flag and the fields take " +
                                        counted(static_cast<uint64_t>(sum), "byte", "bytes")});
  }
  if (!h.terminated) {
    out.push_back({"no_terminator", "no 0Dh byte ends the field descriptors"});
  } else if (!h.length_fits) {
    out.push_back({"header_length", "the header length is " + n(h.header_length) + ", but " +
                                        counted(h.fields.size(), "field makes", "fields make") +
                                        " a header of " + n(h.fitting_length) + " bytes"});
  }
}

void check_date(Problems& out, const DbfDate& d) {
  const std::chrono::year_month_day day{std::chrono::year(1900 + d.year),
                                        std::chrono::month(d.month), std::chrono::day(d.day)};
  if (day.ok()) return;
  char text[48];
  std::snprintf(text, sizeof text, "the last-update date %04d-%02u-%02u is no day", 1900 + d.year,
                static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
  out.push_back({"date", text});
}

bool name_character(uint8_t c) {
  // Bytes of 80h and above are letters of the table's code page as often as not.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A name of up to 16 bytes, upper-cased, as two words (no name holds a NUL), and its
// field's index: equal names have equal words, and sorting orders the fields of one name
// by index, with nothing allocated per field.
struct ShortName {
  uint64_t head = 0;
  uint64_t tail = 0;
  std::size_t index = 0;
  auto operator<=>(const ShortName&) const = default;
  bool same_name(const ShortName& other) const { return head == other.head && tail == other.tail; }
};
constexpr std::size_t kShortName = 2 * sizeof(uint64_t);

// For each field whose name (in any case) an earlier field has, that earlier one's
// index; kNone for the others. `sorted` holds the fields ordered by name, and by index
// within a name.
template <typename Sorted, typename Same>
std::vector<std::size_t> earlier_in(const Sorted& sorted, Same same) {
  std::vector<std::size_t> earlier(sorted.size(), kNone);
  std::size_t first = 0;  // where the run of equal names that `k` is in begins
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (!same(sorted[k], sorted[first])) {
      first = k;
    } else {
      earlier[sorted[k].index] = sorted[first].index;
    }
  }
  return earlier;
}

std::vector<std::size_t> earlier_names(const std::vector<TableField>& fields) {
  const bool all_short = std::all_of(fields.begin(), fields.end(), [](const TableField& f) {
    return f.stored_name.size() <= kShortName;
  });
  if (all_short) {
    std::vector<ShortName> sorted(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::array<char, kShortName> upper{};
      const std::string& name = fields[i].stored_name;
      for (std::size_t j = 0; j < name.size(); ++j) upper[j] = ascii_upper(name[j]);
      std::memcpy(&sorted[i].head, upper.data(), sizeof(uint64_t));
      std::memcpy(&sorted[i].tail, upper.data() + sizeof(uint64_t), sizeof(uint64_t));
      sorted[i].index = i;
    }
    std::sort(sorted.begin(), sorted.end());
    return earlier_in(sorted,
                      [](const ShortName& a, const ShortName& b) { return a.same_name(b); });
  }
  struct LongName {
    std::string upper;
    std::size_t index;
  };
  std::vector<LongName> sorted;
  sorted.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    sorted.push_back({ascii_upper(fields[i].stored_name), i});
  }
  std::sort(sorted.begin(), sorted.end(), [](const LongName& a, const LongName& b) {
    return std::tie(a.upper, a.index) < std::tie(b.upper, b.index);
  });
  return earlier_in(sorted,
                    [](const LongName& a, const LongName& b) { return a.upper == b.upper; });
}

void check_names(Problems& out, const TableHeader& h, const std::vector<std::string>& names) {
  const std::vector<std::size_t> earlier = earlier_names(h.fields);
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const TableField& f = h.fields[i];
    if (earlier[i] != kNone) {
      out.push_back({"duplicate_name",
                     field_words(i, names) + " has the name of " + field_words(earlier[i], names)});
    }
    bool odd = f.stored_name.empty();
    for (const char c : f.stored_name) odd = odd || !name_character(static_cast<uint8_t>(c));
    if (f.bytes_after_nul) {
      out.push_back(
          {"name_bytes", field_words(i, names) + " has bytes after the NUL that ends its name"});
    } else if (odd) {
      out.push_back({"name_bytes", field_words(i, names) +
                                       (f.stored_name.empty()
                                            ? " has no name"
                                            : " has a name of other than letters, digits and _")});
    }
  }
}

void check_decimals(Problems& out, const TableHeader& h, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const TableField& f = h.fields[i];
    if ((f.type == 'N' || f.type == 'F') && f.decimals_byte >= f.length) {
      out.push_back({"decimals", field_words(i, names) + " has " +
                                     counted(f.decimals_byte, "decimal", "decimals") +
                                     " in a length of " + n(f.length)});
    }
  }
}

void check_memo(Problems& out, const TableHeader& h, const MemoFacts& memo) {
  if (!has_memo_fields(h)) return;
  if (!memo.found) {
    out.push_back(
        {"memo_missing", "the table has memo fields, but there is no memo file " + memo.name});
    return;
  }
  if (!memo.header || memo.header->next_block == 0) return;
  // The last block in use begins here; it need not be padded to the block's end.
  const uint64_t last = uint64_t{memo.header->next_block - 1} * memo.header->block_size;
  if (last < kMemoHeaderBytes || memo.size > last) return;
  out.push_back({"memo_short", "the memo file " + memo.name + " holds " + n(memo.size) +
                                   " bytes and ends before block " +
                                   n(memo.header->next_block - 1) + " at byte " + n(last) +
                                   ", the last in use by its next free block " +
                                   n(memo.header->next_block)});
}

}  // namespace

std::vector<HeaderProblem> header_problems(const TableHeader& header, uint64_t file_size,
                                           const MemoFacts& memo,
                                           const std::vector<std::string>& names) {
  Problems out;
  check_size(out, header, file_size);
  check_layout(out, header);
  check_date(out, header.last_update);
  check_names(out, header, names);
  check_decimals(out, header, names);
  check_memo(out, header, memo);
  return out;
}

}  // namespace tabscope
