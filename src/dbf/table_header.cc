#include "dbf/table_header.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/number_text.h"

namespace tabscope {
namespace {

// The smallest header: the prefix and the descriptor terminator.
constexpr std::size_t kMinHeaderLength = kDbfPrefixSize + 1;
constexpr uint8_t kAltDescriptorEnd = 0x0A;

// Where a descriptor layout keeps its parts; the name fills the bytes before the type.
struct Layout {
  std::size_t prefix;
  std::size_t descriptor;
  std::size_t type_at;
  std::size_t length_at;
  std::size_t decimals_at;
};
constexpr Layout kLayout32{kDbfPrefixSize, kDbfDescriptorSize, kDbfTypeAt, kDbfLengthAt,
                           kDbfDecimalsAt};
constexpr Layout kLayout48{kDbase7PrefixSize, kDbase7DescriptorSize, 32, 33, 34};

// Visual FoxPro keeps each field's displacement and flags in its descriptor.
constexpr std::size_t kDisplacementAt = 12;
constexpr std::size_t kFlagsAt = 18;

struct DialectByte {
  uint8_t version;
  Dialect dialect;
};
constexpr std::array<DialectByte, 16> kDialects = {{
    {0x02, Dialect::kFoxBase},
    {0xFB, Dialect::kFoxBase},
    {0x03, Dialect::kDbase3},
    {0x83, Dialect::kDbase3},
    {0x04, Dialect::kDbase7},
    {0x8C, Dialect::kDbase7},
    {0x43, Dialect::kDbase4},
    {0x63, Dialect::kDbase4},
    {0x7B, Dialect::kDbase4},
    {0x8B, Dialect::kDbase4},
    {0xCB, Dialect::kDbase4},
    {0xF5, Dialect::kFoxPro},
    {0xE5, Dialect::kFoxPro},
    {0x30, Dialect::kVisualFoxPro},
    {0x31, Dialect::kVisualFoxPro},
    {0x32, Dialect::kVisualFoxPro},
}};

bool has_backlink_area(Dialect d) {
  return d == Dialect::kFoxPro || d == Dialect::kVisualFoxPro;
}

bool listed_with_decimals(char type) {
  return type == 'C' || type == 'N' || type == 'F' || type == 'B' || type == 'Y';
}

// dBASE II, whose version byte 02h FoxBASE took over: an 8-byte prefix, then 16-byte
// descriptors (an upper-case name of up to 11 bytes, NUL-filled, and a type C, N or L)
// from byte 8. FoxBASE keeps bytes 12 to 27 zero, so a type letter at byte 19 after a
// name tells the two apart.
constexpr uint8_t kDbase2Version = 0x02;
constexpr std::size_t kDbase2PrefixSize = 8;
constexpr std::size_t kDbase2DescriptorSize = 16;
constexpr std::size_t kDbase2NameBytes = 11;
constexpr std::size_t kDbase2Fields = 32;

bool dbase2_descriptor(std::span<const uint8_t> d) {
  const auto upper = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
  if (!upper(d[0])) return false;
  std::size_t at = 1;
  for (; at < kDbase2NameBytes && d[at] != 0; ++at) {
    if (!upper(d[at]) && !(d[at] >= '0' && d[at] <= '9') && d[at] != '_' && d[at] != ':') {
      return false;
    }
  }
  for (; at < kDbase2NameBytes; ++at) {
    if (d[at] != 0) return false;
  }
  const uint8_t type = d[kDbase2NameBytes];
  return (type == 'C' || type == 'N' || type == 'L') && d[kDbase2NameBytes + 1] != 0;
}

// Whether `bytes`, the start of a file, hold a dBASE II header as far as they go: at
// least one sound descriptor, and sound ones up to its end mark or the bytes' end.
bool is_dbase2(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes[kDbfVersionAt] != kDbase2Version) return false;
  std::size_t count = 0;
  for (std::size_t at = kDbase2PrefixSize;
       at + kDbase2DescriptorSize <= bytes.size() && count < kDbase2Fields;
       at += kDbase2DescriptorSize, ++count) {
    if (bytes[at] == kDbfDescriptorEnd) break;
    if (!dbase2_descriptor(bytes.subspan(at, kDbase2DescriptorSize))) return false;
  }
  return count > 0;
}

struct HeaderSize {
  std::size_t length = 0;  // 0: no table header
  std::string reason;      // why not, when length is 0
};

HeaderSize header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  if (prefix.size() < kDbfPrefixSize) {
    return {0, "file of " + counted(prefix.size(), "byte", "bytes") + ", too short for a header"};
  }
  const uint8_t version = prefix[kDbfVersionAt];
  if (!dialect_of(version)) return {0, "version byte " + hex_byte(version)};
  if (is_dbase2(prefix)) return {0, "dBASE II"};
  const std::size_t length = get_le16(prefix, kDbfHeaderLengthAt);
  if (length < kMinHeaderLength) {
    return {0, "header length " + std::to_string(length) + ", too short"};
  }
  if (length > file_size) {
    return {0, "header length " + std::to_string(length) + " past the end of the file (" +
                   std::to_string(file_size) + " bytes)"};
  }
  return {length, ""};
}

// Whether a 0Dh in `bytes` ends descriptors of `layout` before byte `length`.
bool ends_in(std::span<const uint8_t> bytes, std::size_t length, const Layout& layout) {
  for (std::size_t at = layout.prefix; at < length; at += layout.descriptor) {
    if (bytes[at] == kDbfDescriptorEnd) return true;
  }
  return false;
}

// dBASE 7 has its own layout: its field properties (and more) may follow the
// descriptors' 0Dh, inside the header length, so that length says nothing of the
// layout. A header that a 0Dh ends only in the 32-byte layout, at its last byte, is in
// that layout, as a few writers of 04h tables lay it down.
const Layout& layout_for(std::span<const uint8_t> bytes, Dialect dialect, std::size_t length) {
  if (dialect != Dialect::kDbase7 || length < kDbase7PrefixSize + 1) return kLayout32;
  const bool old = !ends_in(bytes, length, kLayout48) && bytes[length - 1] == kDbfDescriptorEnd &&
                   (length - kDbfPrefixSize - 1) % kDbfDescriptorSize == 0;
  return old ? kLayout32 : kLayout48;
}

// Whether a header of `length` bytes whose descriptors end at `end` (the terminator's
// byte) has the length its fields take: the terminator's end; or that and the backlink
// area (FoxPro, Visual FoxPro); or, as Clipper writes it, one 00h byte more; or for
// dBASE 7 any length after it, which its properties area takes.
bool length_fits(std::span<const uint8_t> bytes, std::size_t end, std::size_t length,
                 Dialect dialect, const Layout& layout) {
  const std::size_t fitting = end + 1;
  if (length == fitting) return true;
  if (&layout == &kLayout48) return length > fitting;
  if (has_backlink_area(dialect) && length == fitting + kDbfBacklinkSize) return true;
  return length == fitting + 1 && fitting < bytes.size() && bytes[fitting] == 0x00;
}

// Decodes descriptor `d` into `f`, a field made in place in the header's list.
void decode_field(std::span<const uint8_t> d, const Layout& layout, Dialect dialect,
                  int64_t running_offset, TableField& f) {
  const auto* name = reinterpret_cast<const char*>(d.data());
  const auto* nul = static_cast<const char*>(std::memchr(name, 0, layout.type_at));
  const std::size_t length = nul == nullptr ? layout.type_at : nul - name;
  f.stored_name.append(name, length);  // f is new: one copy, not a made and moved string
  f.bytes_after_nul =
      std::any_of(d.begin() + length, d.begin() + layout.type_at, [](uint8_t b) { return b != 0; });
  f.type = static_cast<char>(d[layout.type_at]);
  f.length = d[layout.length_at];
  f.decimals_byte = d[layout.decimals_at];
  f.size = field_size(f.type, f.length, f.decimals_byte);
  f.decimals = listed_with_decimals(f.type) ? f.decimals_byte : 0;
  f.offset = running_offset;
  if (dialect == Dialect::kVisualFoxPro) {
    f.offset = get_le32(d, kDisplacementAt);
    f.flags = d[kFlagsAt];
  }
}

// Whether the byte at `at` ends the descriptors of a header of `length` bytes: 0Dh
// always; 0Ah, as some writers end them, only where the header length agrees.
bool ends_descriptors(std::span<const uint8_t> bytes, std::size_t at, std::size_t length,
                      Dialect dialect) {
  if (bytes[at] == kDbfDescriptorEnd) return true;
  if (bytes[at] != kAltDescriptorEnd) return false;
  return at + 1 == length || (has_backlink_area(dialect) && at + 1 + kDbfBacklinkSize == length);
}

// A C field's byte 17 is the high byte of its length to some writers (FoxPro, Clipper)
// and a junk byte to others (a spreadsheet program among them): the record length
// decides. The long reading stands where the fields' sizes then sum to it, or where
// byte 16 alone does not either; else every C field takes byte 16 alone.
void settle_character_sizes(TableHeader& h) {
  int64_t long_sum = 1;
  int64_t short_sum = 1;
  bool any_high = false;
  for (const TableField& f : h.fields) {
    long_sum += f.size;
    short_sum += f.type == 'C' ? f.length : f.size;
    any_high = any_high || (f.type == 'C' && f.decimals_byte != 0);
  }
  if (!any_high || long_sum == h.record_length || short_sum != h.record_length) return;
  int64_t offset = 1;
  for (TableField& f : h.fields) {
    if (f.type == 'C') f.size = f.length;
    if (h.dialect != Dialect::kVisualFoxPro) f.offset = offset;
    offset += f.size;
  }
}

// Whether every field lies after the flag byte and within the record, none over another
// (in whatever order they are stored).
bool offsets_possible(const std::vector<TableField>& fields, int64_t record_length) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(fields.size());
  for (const TableField& f : fields) {
    if (f.offset < 1 || f.offset + f.size > record_length) return false;
    spans.emplace_back(f.offset, f.offset + f.size);
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return false;
  }
  return true;
}

// Where the header's own figures are impossible, the bytes decide: Visual FoxPro offsets
// that cannot be give way to the layout other readers use, and a record length that
// disagrees with the fields gives way to their sizes when the file's length says so.
void settle_layout(TableHeader& h, uint64_t file_size) {
  int64_t sizes = 1;
  for (const TableField& f : h.fields) sizes += f.size;
  if (h.dialect == Dialect::kVisualFoxPro) {
    h.offsets_replaced = !offsets_possible(h.fields, h.record_length);
    if (h.offsets_replaced) {
      int64_t offset = 1;
      for (TableField& f : h.fields) {
        f.offset = offset;
        offset += f.size;
      }
    }
  }
  h.record_stride = h.record_length;
  if (sizes == h.record_length || sizes <= 1) return;
  const uint64_t records =
      h.header_length + uint64_t{h.record_count} * static_cast<uint64_t>(sizes);
  if (h.record_count > 0 && (file_size == records || file_size == records + 1)) {
    h.record_stride = static_cast<std::size_t>(sizes);
  }
}

}  // namespace

std::string hex_byte(uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", byte);
  return std::string(text) + "h";
}

std::string_view dialect_name(Dialect dialect) {
  switch (dialect) {
    case Dialect::kFoxBase:
      return "FoxBASE";
    case Dialect::kDbase3:
      return "dBASE III";
    case Dialect::kDbase4:
      return "dBASE IV";
    case Dialect::kDbase7:
      return "dBASE 7";
    case Dialect::kFoxPro:
      return "FoxPro";
    case Dialect::kVisualFoxPro:
      return "Visual FoxPro";
  }
  return "";
}

std::optional<Dialect> dialect_of(uint8_t version) {
  for (const DialectByte& d : kDialects) {
    if (d.version == version) return d.dialect;
  }
  return std::nullopt;
}

std::vector<std::string_view> field_flag_names(uint8_t flags) {
  std::vector<std::string_view> names;
  if (flags & kVfpFlagSystem) names.push_back("system");
  if (flags & kVfpFlagNullable) names.push_back("nullable");
  if ((flags & kVfpFlagBinary) && !(flags & kVfpFlagAutoincrement)) names.push_back("binary");
  if (flags & kVfpFlagAutoincrement) names.push_back("autoincrement");
  return names;
}

bool is_calendar_day(const DbfDate& date) {
  return std::chrono::year_month_day{std::chrono::year(kDbfBaseYear + date.year),
                                     std::chrono::month(date.month), std::chrono::day(date.day)}
      .ok();
}

int64_t field_size(char type, int64_t length, int64_t decimals) {
  return type == 'C' ? length + 256 * decimals : length;
}

std::string_view shown_field_name(const TableHeader& h, const std::vector<std::string>& names,
                                  std::size_t i) {
  return i < names.size() ? std::string_view(names[i]) : h.fields[i].stored_name;
}

RecordBytes record_bytes(const TableHeader& header) {
  RecordBytes bytes;
  for (const TableField& f : header.fields) {
    (is_memo_type(header.dialect, f.type) ? bytes.memo : bytes.used) += f.size;
  }
  return bytes;
}

bool has_memo_fields(const TableHeader& header) {
  return std::ranges::any_of(
      header.fields, [&](const TableField& f) { return is_memo_type(header.dialect, f.type); });
}

std::size_t table_header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  return header_size(prefix, file_size).length;
}

Result<TableHeader> decode_table_header(std::span<const uint8_t> bytes, uint64_t file_size) {
  HeaderSize size = header_size(bytes, file_size);
  // Fewer bytes than the header: the file ended (or shrank) before it.
  if (size.length > bytes.size()) size = header_size(bytes, bytes.size());
  if (size.length == 0) return Status::database(kNoDbf, std::move(size.reason));
  const std::size_t length = size.length;
  Result<TableHeader> result = TableHeader{};
  TableHeader& h = *result;
  h.version = bytes[kDbfVersionAt];
  h.dialect = *dialect_of(h.version);
  h.last_update = {bytes[kDbfDateAt], bytes[kDbfDateAt + 1], bytes[kDbfDateAt + 2]};
  h.record_count = get_le32(bytes, kDbfRecordCountAt);
  h.header_length = static_cast<uint16_t>(length);
  h.record_length = get_le16(bytes, kDbfRecordLengthAt);
  h.language_driver = bytes[kDbfLanguageDriverAt];
  const Layout& layout = layout_for(bytes, h.dialect, length);
  // The header length decides where the descriptors end; the terminator only ends
  // them early.
  std::size_t at = layout.prefix;
  int64_t offset = 1;
  if (at < length) h.fields.reserve((length - at) / layout.descriptor);
  for (; at < length; at += layout.descriptor) {
    if (ends_descriptors(bytes, at, length, h.dialect)) {
      h.terminated = true;
      break;
    }
    if (at + layout.descriptor > length) break;
    decode_field(bytes.subspan(at, layout.descriptor), layout, h.dialect, offset,
                 h.fields.emplace_back());
    offset += h.fields.back().size;
  }
  settle_layout(h, file_size);
  h.fitting_length = std::min(at, length) + 1;
  h.length_fits = h.terminated && length_fits(bytes, at, length, h.dialect, layout);
  settle_character_sizes(h);
  return result;
}

}  // namespace tabscope
