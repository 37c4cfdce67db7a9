#include "dbf/dbf_header.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/cp437.h"
#include "base/text.h"

namespace tabscope {
namespace {

// The smallest header: the prefix and the descriptor terminator.
constexpr std::size_t kMinHeaderLength = kDbfPrefixSize + 1;

bool valid_type(uint8_t type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M';
}

std::string stored_name(std::span<const uint8_t> descriptor) {
  std::string name;
  for (std::size_t i = 0; i < kDbfNameBytes && descriptor[i] != 0; ++i) {
    name.push_back(static_cast<char>(descriptor[i]));
  }
  return name;
}

// The field a descriptor describes; `stored` is its stored_name.
DbfField decode_descriptor(std::span<const uint8_t> descriptor, std::string_view stored) {
  DbfField field;
  field.name = ascii_upper(stored);
  field.type = static_cast<char>(descriptor[kDbfTypeAt]);
  field.length = descriptor[kDbfLengthAt];
  field.decimals = descriptor[kDbfDecimalsAt];
  return field;
}

std::string hex_byte(uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", byte);
  return std::string(text) + "h";
}

// A type byte as the reason shows it: a printable ASCII letter as itself, anything else
// by its value.
std::string type_shown(uint8_t type) {
  if (type > 0x20 && type < 0x7F) return std::string(1, static_cast<char>(type));
  return "byte " + hex_byte(type);
}

std::string field_type_reason(std::size_t number, std::span<const uint8_t> descriptor) {
  const std::string name = cp437_to_utf8(ascii_upper(stored_name(descriptor)));
  return "field " + std::to_string(number) + (name.empty() ? "" : " " + name) + " has type " +
         type_shown(descriptor[kDbfTypeAt]);
}

struct HeaderSize {
  std::size_t length = 0;  // 0: not a dBASE III table
  std::string reason;      // why not, when length is 0
};

HeaderSize header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  if (prefix.size() < kDbfPrefixSize) {
    return {0, "file of " + std::to_string(prefix.size()) + " bytes, too short for a header"};
  }
  const uint8_t version = prefix[kDbfVersionAt];
  if ((version & kDbfVersionBits) != kDbfVersion) return {0, "version byte " + hex_byte(version)};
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

}  // namespace

int64_t field_size(char type, int64_t length, int64_t decimals) {
  return type == 'C' ? length + 256 * decimals : length;
}

int field_width(const DbfField& field) {
  return static_cast<int>(field_size(field.type, field.length, field.decimals));
}

void RecordBytes::add(char type, int64_t length, int64_t decimals) {
  (type == 'M' ? memo : used) += field_size(type, length, decimals);
}

RecordBytes record_bytes(const std::vector<DbfField>& fields) {
  RecordBytes bytes;
  for (const DbfField& f : fields) bytes.add(f.type, f.length, f.decimals);
  return bytes;
}

int listed_decimals(const DbfField& field) {
  return field.type == 'C' || field.type == 'N' ? field.decimals : 0;
}

bool has_memo_field(const std::vector<DbfField>& fields) {
  return std::ranges::any_of(fields, [](const DbfField& f) { return f.type == 'M'; });
}

std::size_t dbf_header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  return header_size(prefix, file_size).length;
}

HeaderDecode decode_dbf_header(std::span<const uint8_t> bytes, uint64_t file_size) {
  HeaderDecode result;
  HeaderSize size = header_size(bytes, file_size);
  // Fewer bytes than the header: the file ended (or shrank) before it.
  if (size.length > bytes.size()) size = header_size(bytes, bytes.size());
  if (size.length == 0) {
    result.fault = HeaderFault::kNotDbase;
    result.reason = std::move(size.reason);
    return result;
  }
  const std::size_t length = size.length;
  DbfHeader& header = result.header;
  header.version = bytes[kDbfVersionAt];
  header.last_update = {bytes[kDbfDateAt], bytes[kDbfDateAt + 1], bytes[kDbfDateAt + 2]};
  header.record_count = get_le32(bytes, kDbfRecordCountAt);
  header.header_length = static_cast<uint16_t>(length);
  header.record_length = get_le16(bytes, kDbfRecordLengthAt);
  // The header length decides where the descriptors end; the terminator only ends
  // them early.
  for (std::size_t at = kDbfPrefixSize;
       at + kDbfDescriptorSize <= length && bytes[at] != kDbfDescriptorEnd;
       at += kDbfDescriptorSize) {
    const auto descriptor = bytes.subspan(at, kDbfDescriptorSize);
    if (!valid_type(descriptor[kDbfTypeAt])) {
      result.fault = HeaderFault::kFieldType;
      result.reason = field_type_reason(header.fields.size() + 1, descriptor);
      return result;
    }
    header.stored_names.push_back(stored_name(descriptor));
    header.fields.push_back(decode_descriptor(descriptor, header.stored_names.back()));
  }
  return result;
}

}  // namespace tabscope
