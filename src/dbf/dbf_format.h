// The dBASE III file format, one set of facts for the reader and the writer: where the
// fields of the 32-byte prefix and of each 32-byte field descriptor lie, the version
// bytes, the bytes that end the descriptors and the file, the memo file's blocks, and
// the little-endian numbers all of them are stored as (and the big-endian ones of
// FoxPro's memo files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tabscope {

// The prefix: version, date of last update (years since 1900, month, day), record
// count, header length (prefix, descriptors and terminator), record length; byte 29,
// which dBASE III leaves 0, holds the language driver in the later dialects.
inline constexpr std::size_t kDbfPrefixSize = 32;
inline constexpr std::size_t kDbfVersionAt = 0;
inline constexpr std::size_t kDbfDateAt = 1;
inline constexpr int kDbfBaseYear = 1900;
inline constexpr std::size_t kDbfRecordCountAt = 4;
inline constexpr std::size_t kDbfHeaderLengthAt = 8;
inline constexpr std::size_t kDbfRecordLengthAt = 10;
inline constexpr std::size_t kDbfLanguageDriverAt = 29;

// The version byte: 03h, with bit 7 set (83h) when a memo file goes with the table.
// Readers look at the low seven bits only.
inline constexpr uint8_t kDbfVersion = 0x03;
inline constexpr uint8_t kDbfVersionWithMemo = 0x83;
inline constexpr uint8_t kDbfVersionBits = 0x7F;

// A field descriptor: the name (up to 10 bytes, NUL-filled), the type letter, the length
// and the decimals (for a character field, the high byte of its length).
inline constexpr std::size_t kDbfDescriptorSize = 32;
inline constexpr std::size_t kDbfNameBytes = 10;
inline constexpr std::size_t kDbfTypeAt = 11;
inline constexpr std::size_t kDbfLengthAt = 16;
inline constexpr std::size_t kDbfDecimalsAt = 17;

// FoxPro and Visual FoxPro keep a 263-byte backlink area after the descriptors' end.
inline constexpr std::size_t kDbfBacklinkSize = 263;

// dBASE 7: a 68-byte prefix, then descriptors of 48 bytes with 32-byte names.
inline constexpr std::size_t kDbase7PrefixSize = 68;
inline constexpr std::size_t kDbase7DescriptorSize = 48;

// Visual FoxPro's field flags, descriptor byte 18.
inline constexpr uint8_t kVfpFlagSystem = 0x01;
inline constexpr uint8_t kVfpFlagNullable = 0x02;
inline constexpr uint8_t kVfpFlagBinary = 0x04;
inline constexpr uint8_t kVfpFlagAutoincrement = 0x08;

// After the last descriptor; after the last record.
inline constexpr uint8_t kDbfDescriptorEnd = 0x0D;
inline constexpr uint8_t kDbfFileEnd = 0x1A;

// A record begins with its deletion flag: a blank, or '*' when deleted.
inline constexpr uint8_t kDbfLiveRecord = ' ';
inline constexpr uint8_t kDbfDeletedRecord = '*';

// The memo file: 512-byte blocks; block 0 holds the next free block number and, at byte
// 16, the version; each memo ends with two 1Ah bytes.
inline constexpr std::size_t kDbtBlockSize = 512;
inline constexpr std::size_t kDbtNextBlockAt = 0;
inline constexpr std::size_t kDbtVersionAt = 16;
inline constexpr uint8_t kDbtVersion = 0x03;
inline constexpr uint8_t kDbtMemoEnd = 0x1A;

// Little-endian numbers at byte `at` of `bytes`, which must hold them whole.
constexpr uint16_t get_le16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
constexpr uint32_t get_le32(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
// Big-endian numbers at byte `at` of `bytes`, as FoxPro's memo files keep them.
constexpr uint16_t get_be16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}
constexpr uint32_t get_be32(std::span<const uint8_t> bytes, std::size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
         (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}
constexpr void put_le16(std::span<uint8_t> bytes, std::size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
constexpr void put_le32(std::span<uint8_t> bytes, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace tabscope
