#include "dbf/header_faults.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>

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

std::string field_words(std::size_t i, const TableHeader& h,
                        const std::vector<std::string>& names) {
  const std::string_view name = shown_field_name(h, names, i);
  return "field " + n(i + 1) + (name.empty() ? "" : " " + std::string(name));
}

using Problems = std::vector<HeaderProblem>;

struct CodeName {
  HeaderCode code;
  std::string_view name;
};
constexpr std::array<CodeName, 15> kCodeNames = {{
    {HeaderCode::kFileShort, "file_short"},
    {HeaderCode::kFileLong, "file_long"},
    {HeaderCode::kRecordLength, "record_length"},
    {HeaderCode::kOffsets, "offsets"},
    {HeaderCode::kHeaderLength, "header_length"},
    {HeaderCode::kNoTerminator, "no_terminator"},
    {HeaderCode::kDate, "date"},
    {HeaderCode::kDuplicateName, "duplicate_name"},
    {HeaderCode::kNameBytes, "name_bytes"},
    {HeaderCode::kFieldLength, "field_length"},
    {HeaderCode::kDecimals, "decimals"},
    {HeaderCode::kMemoMissing, "memo_missing"},
    {HeaderCode::kMemoUnreadable, "memo_unreadable"},
    {HeaderCode::kMemoShort, "memo_short"},
    {HeaderCode::kCpgUnreadable, "cpg_unreadable"},
}};

// The records' bytes held against the file's size.
void check_size(Problems& out, const TableHeader& h, uint64_t file_size) {
  const uint64_t length = h.record_stride != 0 ? h.record_stride : h.record_length;
  const uint64_t counted = h.header_length + uint64_t{h.record_count} * length;
  const uint64_t after_header = file_size - std::min<uint64_t>(file_size, h.header_length);
  if (file_size < counted) {
    const uint64_t whole = length == 0 ? 0 : after_header / length;
    out.push_back({HeaderCode::kFileShort,
                   "the file holds " + n(file_size) + " bytes, fewer than the " + n(counted) +
                       " of its header and " + records(h.record_count) + " of " + n(length) +
                       " bytes: " + n(whole) +
                       (whole == 1 ? " whole record is" : " whole records are") + " there"});
    return;
  }
  // A whole record more after the counted ones, with or without the end mark after it.
  const uint64_t rest = file_size - counted;
  if (length == 0 || rest < length) return;
  // Whole records, with or without the end mark after them; a record of the deletion
  // flag alone cannot be told from the end mark, which is then taken to be there.
  const uint64_t held = length == 1 ? after_header - 1 : after_header / length;
  if (held <= h.record_count) return;
  out.push_back({HeaderCode::kFileLong, "the file holds " + records(held) + " of " + n(length) +
                                            " bytes after its header, but the header counts " +
                                            n(h.record_count) + ": the count is probably too low"});
}

void check_layout(Problems& out, const TableHeader& h) {
  int64_t sum = 1;
  for (const TableField& f : h.fields) sum += f.size;
  if (h.record_length != sum) {
    out.push_back(
        {HeaderCode::kRecordLength,
         "the record length is " + n(h.record_length) +
             ", but the deletion flag and the fields take " +
             counted(static_cast<uint64_t>(sum), "byte", "bytes") +
             (h.record_stride != h.record_length ? ": the file's length confirms the fields, and "
                                                   "the records are read so"
                                                 : ": the records are read as the header says")});
  }
  if (h.offsets_replaced) {
    out.push_back({HeaderCode::kOffsets,
                   "the field offsets are impossible (0, overlapping or past the "
                   "record): each field is read at 1 + the sizes before it"});
  }
  if (!h.terminated) {
    out.push_back({HeaderCode::kNoTerminator, "no 0Dh byte ends the field descriptors"});
  } else if (!h.length_fits) {
    out.push_back(
        {HeaderCode::kHeaderLength, "the header length is " + n(h.header_length) + ", but " +
                                        counted(h.fields.size(), "field makes", "fields make") +
                                        " a header of " + n(h.fitting_length) + " bytes"});
  }
}

void check_date(Problems& out, const DbfDate& d) {
  if (is_calendar_day(d)) return;
  char text[48];
  std::snprintf(text, sizeof text, "the last-update date %04d-%02u-%02u is no day",
                kDbfBaseYear + d.year, static_cast<unsigned>(d.month),
                static_cast<unsigned>(d.day));
  out.push_back({HeaderCode::kDate, text});
}

// Letters, digits and '_'; bytes of 80h and above are letters of the table's code page
// as often as not.
constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c >= 0x80;
  }
  return table;
}();

bool name_character(uint8_t c) {
  return kNameCharacters[c];
}

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// The eight bytes of `x` with their ASCII letters upper-cased, all at once: a byte's
// high bit marks what it is, without a carry into the next byte.
constexpr uint64_t upper_word(uint64_t x) {
  const uint64_t low7 = x & (0x7F * kEveryByte);
  const uint64_t from_a = low7 + (0x80 - 'a') * kEveryByte;      // high bit: >= 'a'
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kEveryByte;  // high bit: > 'z'
  const uint64_t lower = from_a & ~past_z & ~x & (0x80 * kEveryByte);
  return x - (lower >> 2);  // 80h >> 2 is 20h, the distance from 'a' to 'A'
}
static_assert(upper_word(0x7B7A61605B5A4140u) == 0x7B5A41605B5A4140u);  // {za`[ZA@
static_assert(upper_word(0xE1FF00u) == 0xE1FF00u);

// A name of up to 16 bytes, upper-cased, as two words (no name holds a NUL): equal names
// have equal words, with nothing allocated per field.
struct ShortName {
  uint64_t head;  // no initial values: a table of them on the stack is filled as it is used
  uint64_t tail;
  bool operator==(const ShortName&) const = default;
};
constexpr std::size_t kShortName = 2 * sizeof(uint64_t);

ShortName short_name(std::string_view name) {
  std::array<char, kShortName> bytes{};
  std::memcpy(bytes.data(), name.data(), name.size());
  ShortName n{};
  std::memcpy(&n.head, bytes.data(), sizeof n.head);
  std::memcpy(&n.tail, bytes.data() + sizeof n.head, sizeof n.tail);
  return {upper_word(n.head), upper_word(n.tail)};
}

// A field whose name (in any case) an earlier field has, and the first such field.
struct Duplicate {
  std::size_t later;
  std::size_t first;
};

// The duplicates among `count` names (`name_of` each, of the type `Name`), in the order
// of the later fields. The names go into an open-addressed table of their first fields,
// in field order: one look per name.
template <typename Name, typename NameOf, typename Hash>
std::vector<Duplicate> duplicates_in(std::size_t count, NameOf name_of, Hash hash,
                                     std::span<Name> names, std::span<uint32_t> slots) {
  const std::size_t mask = slots.size() - 1;
  std::vector<Duplicate> found;
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = name_of(i);
    std::size_t at = hash(names[i]) & mask;
    while (slots[at] != 0 && !(names[slots[at] - 1] == names[i])) at = (at + 1) & mask;
    if (slots[at] != 0) {
      found.push_back({i, slots[at] - 1});
    } else {
      slots[at] = static_cast<uint32_t>(i + 1);
    }
  }
  return found;
}

// The size of the open table for `count` names: at least twice as many slots, a power
// of two.
constexpr std::size_t slots_for(std::size_t count) {
  return std::bit_ceil(2 * count + 2);
}

// Up to this many short names, as most tables have, the names and their table are kept
// on the stack: nothing is allocated for a table without duplicates.
constexpr std::size_t kNamesOnStack = 128;

std::vector<Duplicate> duplicate_names(const std::vector<TableField>& fields) {
  const std::size_t count = fields.size();
  const bool all_short = std::all_of(fields.begin(), fields.end(), [](const TableField& f) {
    return f.stored_name.size() <= kShortName;
  });
  if (all_short) {
    const auto name_of = [&](std::size_t i) { return short_name(fields[i].stored_name); };
    const auto hash = [](const ShortName& n) {
      const uint64_t h = (n.head ^ (n.tail * 0x9E3779B97F4A7C15u)) * 0xC2B2AE3D27D4EB4Fu;
      return static_cast<std::size_t>(h >> 32);
    };
    if (count <= kNamesOnStack) {
      std::array<ShortName, kNamesOnStack> names;
      std::array<uint32_t, slots_for(kNamesOnStack)> slots;
      const std::span<uint32_t> used(slots.data(), slots_for(count));
      std::fill(used.begin(), used.end(), 0);
      return duplicates_in<ShortName>(count, name_of, hash, names, used);
    }
    std::vector<ShortName> names(count);
    std::vector<uint32_t> slots(slots_for(count));
    return duplicates_in<ShortName>(count, name_of, hash, names, slots);
  }
  std::vector<std::string> names(count);
  std::vector<uint32_t> slots(slots_for(count));
  return duplicates_in<std::string>(
      count, [&](std::size_t i) { return ascii_upper(fields[i].stored_name); },
      std::hash<std::string>{}, names, slots);
}

void check_names(Problems& out, const TableHeader& h, const std::vector<std::string>& names) {
  const std::vector<Duplicate> duplicates = duplicate_names(h.fields);
  auto duplicate = duplicates.begin();
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const TableField& f = h.fields[i];
    if (duplicate != duplicates.end() && duplicate->later == i) {
      out.push_back({HeaderCode::kDuplicateName, field_words(i, h, names) + " has the name of " +
                                                     field_words(duplicate->first, h, names)});
      ++duplicate;
    }
    const bool odd = f.stored_name.empty() ||
                     !std::all_of(f.stored_name.begin(), f.stored_name.end(),
                                  [](char c) { return name_character(static_cast<uint8_t>(c)); });
    // Bytes after the NUL that ends a name are no fault: Clipper leaves them there.
    if (odd) {
      out.push_back(
          {HeaderCode::kNameBytes,
           field_words(i, h, names) + (f.stored_name.empty()
                                           ? " has no name"
                                           : " has a name of other than letters, digits and _")});
    }
  }
}

void check_decimals(Problems& out, const TableHeader& h, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const TableField& f = h.fields[i];
    if (f.size == 0) {
      out.push_back({HeaderCode::kFieldLength, field_words(i, h, names) + " has length 0"});
    } else if ((f.type == 'N' || f.type == 'F') && f.decimals_byte >= f.length) {
      out.push_back({HeaderCode::kDecimals, field_words(i, h, names) + " has " +
                                                counted(f.decimals_byte, "decimal", "decimals") +
                                                " in a length of " + n(f.length)});
    }
  }
}

void check_memo(Problems& out, const TableHeader& h, const MemoFacts& memo) {
  if (!has_memo_fields(h)) return;
  if (!memo.found && !memo.failure.empty()) {
    out.push_back({HeaderCode::kMemoUnreadable, "the table has memo fields, but its memo file " +
                                                    memo.name +
                                                    " cannot be read: " + memo.failure});
    return;
  }
  if (!memo.found) {
    out.push_back({HeaderCode::kMemoMissing,
                   "the table has memo fields, but there is no memo file " + memo.name});
    return;
  }
  if (!memo.header || memo.header->next_block == 0) return;
  // The last block in use begins here; it need not be padded to the block's end.
  const uint64_t last = uint64_t{memo.header->next_block - 1} * memo.header->block_size;
  if (last < kMemoHeaderBytes || memo.size > last) return;
  out.push_back({HeaderCode::kMemoShort, "the memo file " + memo.name + " holds " + n(memo.size) +
                                             " bytes and ends before block " +
                                             n(memo.header->next_block - 1) + " at byte " +
                                             n(last) + ", the last in use by its next free block " +
                                             n(memo.header->next_block)});
}

}  // namespace

std::string_view header_code_name(HeaderCode code) {
  for (const CodeName& c : kCodeNames) {
    if (c.code == code) return c.name;
  }
  return "";
}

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
