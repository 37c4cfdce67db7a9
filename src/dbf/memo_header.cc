#include "dbf/memo_header.h"

#include "dbf/dbf_format.h"

namespace tabscope {
namespace {

// dBASE IV and 7 store their block size at byte 20 (16 bits), some writers at byte 4
// (32 bits) as well.
constexpr std::size_t kDbt4BlockSizeAt = 20;
constexpr std::size_t kDbt4AltBlockSizeAt = 4;
// FoxPro: the next free block at byte 0 (32 bits), the block size at byte 6 (16 bits).
constexpr std::size_t kFptBlockSizeAt = 6;

bool uses_fpt(Dialect dialect) {
  return dialect == Dialect::kFoxPro || dialect == Dialect::kVisualFoxPro;
}

bool stores_block_size(Dialect dialect) {
  return dialect == Dialect::kDbase4 || dialect == Dialect::kDbase7;
}

uint32_t or_default(uint32_t block_size) {
  return block_size == 0 ? static_cast<uint32_t>(kDbtBlockSize) : block_size;
}

}  // namespace

std::string_view memo_extension(Dialect dialect) {
  return uses_fpt(dialect) ? "FPT" : "DBT";
}

std::optional<MemoHeader> decode_memo_header(std::span<const uint8_t> bytes, Dialect dialect) {
  if (uses_fpt(dialect)) {
    if (bytes.size() < kFptBlockSizeAt + 2) return std::nullopt;
    return MemoHeader{or_default(get_be16(bytes, kFptBlockSizeAt)), get_be32(bytes, 0)};
  }
  if (!stores_block_size(dialect)) {
    if (bytes.size() < kDbtNextBlockAt + 4) return std::nullopt;
    return MemoHeader{static_cast<uint32_t>(kDbtBlockSize), get_le32(bytes, kDbtNextBlockAt)};
  }
  if (bytes.size() < kDbt4BlockSizeAt + 2) return std::nullopt;
  uint32_t size = get_le16(bytes, kDbt4BlockSizeAt);
  if (size == 0) size = get_le32(bytes, kDbt4AltBlockSizeAt);
  return MemoHeader{or_default(size), get_le32(bytes, kDbtNextBlockAt)};
}

}  // namespace tabscope
