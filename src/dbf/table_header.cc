#include "dbf/table_header.h"

#include <algorithm>
#include <array>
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

// dBASE 7 uses its own layout only when the header length says so.
const Layout& layout_for(Dialect dialect, std::size_t length) {
  const bool own = dialect == Dialect::kDbase7 && length >= kDbase7PrefixSize + 1 &&
                   (length - kDbase7PrefixSize - 1) % kDbase7DescriptorSize == 0;
  return own ? kLayout48 : kLayout32;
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

bool has_memo_fields(const TableHeader& header) {
  return std::ranges::any_of(
      header.fields, [&](const TableField& f) { return is_memo_type(header.dialect, f.type); });
}

std::size_t table_header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  return header_size(prefix, file_size).length;
}

TableHeaderDecode decode_table_header(std::span<const uint8_t> bytes, uint64_t file_size) {
  TableHeaderDecode result;
  HeaderSize size = header_size(bytes, file_size);
  // Fewer bytes than the header: the file ended (or shrank) before it.
  if (size.length > bytes.size()) size = header_size(bytes, bytes.size());
  if (size.length == 0) {
    result.reason = std::move(size.reason);
    return result;
  }
  const std::size_t length = size.length;
  TableHeader& h = result.header;
  h.version = bytes[kDbfVersionAt];
  h.dialect = *dialect_of(h.version);
  h.last_update = {bytes[kDbfDateAt], bytes[kDbfDateAt + 1], bytes[kDbfDateAt + 2]};
  h.record_count = get_le32(bytes, kDbfRecordCountAt);
  h.header_length = static_cast<uint16_t>(length);
  h.record_length = get_le16(bytes, kDbfRecordLengthAt);
  h.language_driver = bytes[kDbfLanguageDriverAt];
  const Layout& layout = layout_for(h.dialect, length);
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
  h.fitting_length = std::min(at, length) + 1;
  h.length_fits = length == h.fitting_length ||
                  (has_backlink_area(h.dialect) && length == h.fitting_length + kDbfBacklinkSize);
  result.ok = true;
  return result;
}

}  // namespace tabscope
