// The header of a table's memo file, by dialect: dBASE keeps its memos in a .DBT file
// (dBASE III in blocks of 512 bytes, dBASE IV and 7 in blocks of the size it stores),
// FoxPro and Visual FoxPro in a .FPT file (its figures big-endian). Decoded from the
// file's first bytes already in memory; no file access happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "dbf/table_header.h"

namespace tabscope {

// The bytes of a memo file that hold its header: all the listing ever reads of it.
inline constexpr std::size_t kMemoHeaderBytes = 512;

// The memo file's extension in `dialect`: "DBT" or "FPT".
std::string_view memo_extension(Dialect dialect);

struct MemoHeader {
  uint32_t block_size = 0;
  uint32_t next_block = 0;  // the next free block: the blocks in use are those before it
};

// The header of the memo file of a table of `dialect`, from the file's first bytes
// (up to kMemoHeaderBytes); nothing when they are too few to hold it. A stored block size
// of 0 counts as 512.
std::optional<MemoHeader> decode_memo_header(std::span<const uint8_t> bytes, Dialect dialect);

}  // namespace tabscope
