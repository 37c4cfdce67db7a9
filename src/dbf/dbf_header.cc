#include "dbf/dbf_header.h"

#include <algorithm>

#include "base/text.h"

namespace tabscope {
namespace {

// The smallest header: the prefix and the descriptor terminator.
constexpr std::size_t kMinHeaderLength = kDbfPrefixSize + 1;

bool valid_type(uint8_t type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M';
}

std::string field_name(std::span<const uint8_t> descriptor) {
  std::string name;
  for (std::size_t i = 0; i < kDbfNameBytes && descriptor[i] != 0; ++i) {
    name.push_back(ascii_upper(static_cast<char>(descriptor[i])));
  }
  return name;
}

DbfField decode_descriptor(std::span<const uint8_t> descriptor) {
  DbfField field;
  field.name = field_name(descriptor);
  field.type = static_cast<char>(descriptor[kDbfTypeAt]);
  field.length = descriptor[kDbfLengthAt];
  field.decimals = descriptor[kDbfDecimalsAt];
  return field;
}

}  // namespace

int field_width(const DbfField& field) {
  if (field.type == 'C') return field.length | (field.decimals << 8);
  return field.length;
}

std::size_t dbf_header_size(std::span<const uint8_t> prefix, uint64_t file_size) {
  if (prefix.size() < kDbfPrefixSize) return 0;
  if ((prefix[kDbfVersionAt] & kDbfVersionBits) != kDbfVersion) return 0;
  const std::size_t length = get_le16(prefix, kDbfHeaderLengthAt);
  if (length < kMinHeaderLength || length > file_size) return 0;
  return length;
}

HeaderDecode decode_dbf_header(std::span<const uint8_t> bytes, uint64_t file_size) {
  HeaderDecode result;
  const std::size_t length = dbf_header_size(bytes, std::min<uint64_t>(file_size, bytes.size()));
  if (length == 0) {
    result.fault = HeaderFault::kNotDbase;
    return result;
  }
  DbfHeader& header = result.header;
  header.version = bytes[kDbfVersionAt];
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
      return result;
    }
    header.fields.push_back(decode_descriptor(descriptor));
  }
  return result;
}

}  // namespace tabscope
