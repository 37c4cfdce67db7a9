// Tables of every dialect for tests: the bytes FoxBASE, dBASE III, IV and 7, FoxPro and
// Visual FoxPro lay down (their version bytes, field types and flags, the descriptor
// layouts, the language driver byte, memo files with their headers, a .cpg file beside
// the table), and each fault a damaged table shows, made on purpose. The program's own
// scratch table is written by dbf/dbf_writer, not here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dbf_format.h"
#include "dbf/table_header.h"

namespace tabscope::test {

// How the header is laid out. k32: a 32-byte prefix, then 32-byte descriptors and the
// terminator (FoxBASE, dBASE III and IV, FoxPro); kBacklink: the same, then the 263-byte
// backlink area of Visual FoxPro; kDbase7: a 68-byte prefix (with the language driver's
// name at byte 32), then 48-byte descriptors with 32-byte names, and the terminator;
// kDbase2: dBASE II's 8-byte prefix (record count in bytes 1-2, the date as month, day,
// year in bytes 3-5, the record length in bytes 6-7), 16-byte descriptors (name, type,
// length, two address bytes, decimals) and the terminator, in a header of 521 bytes.
enum class DbfLayout { k32, kBacklink, kDbase7, kDbase2 };

// An autoincrement field's flags as Visual FoxPro writes them: with the binary bit.
inline constexpr uint8_t kVfpAutoincrement = kVfpFlagAutoincrement | kVfpFlagBinary;

struct DialectField {
  std::string name = {};  // the stored bytes, NUL-filled to 11 (32 for dBASE 7); cut to fit
  char type = 'C';
  // The bytes the field takes in a record. In the 32-byte descriptors a C field keeps
  // the high byte of its size in byte 17; for dBASE 7 only the low byte is stored.
  uint16_t size = 1;
  uint8_t decimals = 0;  // byte 17 (dBASE 7: byte 34), for every type but C
  uint8_t flags = 0;     // Visual FoxPro, byte 18
  // Visual FoxPro: the field's offset in the record, bytes 12-15; by default the offset
  // it has (1 + the sizes before it). Other layouts leave those bytes 0.
  std::optional<uint32_t> displacement = std::nullopt;
  // Bytes stored after the NUL that ends the name (still within the name's bytes).
  std::string after_nul = {};
  // Byte 17 of a C field in the 32-byte descriptors, stored in place of its size's high
  // byte: junk, as some writers leave there.
  std::optional<uint8_t> byte17 = std::nullopt;
};

// Shorthand for a field: `field("PRICE", 'N', 8, 2)`.
DialectField field(std::string name, char type, uint16_t size, uint8_t decimals = 0,
                   uint8_t flags = 0);

struct DialectTable {
  uint8_t version = 0x03;  // byte 0
  DbfLayout layout = DbfLayout::k32;
  uint8_t language_driver = 0;  // byte 29 (dBASE 7 too)
  DbfDate date = {124, 1, 31};  // bytes 1-3: 2024-01-31
  std::vector<DialectField> fields = {};
  uint32_t records = 0;  // records written, each live, with sample values
  // Cells given in place of the samples: cells[r][i] for field i of record r, as stored
  // (blank-filled, or cut, to the field's size); records past those given keep samples.
  std::vector<std::vector<std::string>> cells = {};
  // Each record's flag byte, where given; records past those given are live (20h).
  std::vector<uint8_t> flags = {};

  // What makes a table odd or damaged; unset, the table is sound.
  std::optional<uint32_t> record_count = std::nullopt;  // bytes 4-7; default `records`
  std::optional<uint16_t> header_length =
      std::nullopt;  // bytes 8-9; default the header's bytes written
  std::optional<uint16_t> record_length = std::nullopt;  // bytes 10-11; default 1 + the sizes
  // After the descriptors: 0Dh, or 0Ah as some writers end them, or nothing.
  std::optional<uint8_t> terminator = uint8_t{0x0D};
  std::size_t header_padding = 0;  // zero bytes between the header and the records
  // Bytes after the terminator inside the header length, before the padding: dBASE 7's
  // field properties area, or Clipper's 00h.
  std::vector<uint8_t> header_tail = {};
  bool end_marker = true;  // 1Ah after the last record
  std::size_t cut = 0;     // bytes dropped from the end of the file
};

// The whole file of `table`.
std::vector<uint8_t> encode_table(const DialectTable& table);

// Where a field lies in a record: 1 + the sizes of the fields before field `index`.
uint32_t field_offset(const DialectTable& table, std::size_t index);

// The memo file kinds: dBASE III .DBT (512-byte blocks, version 03h at byte 16),
// dBASE IV .DBT (its block size at bytes 4-7 and 20-21, memos after an FFh FFh 08h 00h
// block header), FoxPro .FPT (big-endian next block and block size at bytes 0 and 6,
// memos with a type and length header).
enum class MemoKind { kNone, kDbase3, kDbase4, kFoxPro };

struct MemoSpec {
  MemoKind kind = MemoKind::kNone;
  uint16_t block_size = 512;            // dBASE IV and FoxPro; dBASE III is always 512
  std::vector<std::string> memos = {};  // stored one after another from the first free block
  // FoxPro: each memo's type where given (1 text, 0 and 2 binary); the others are text.
  std::vector<uint32_t> types = {};
  std::optional<uint32_t> next_block =
      std::nullopt;     // the header's next free block; default the true one
  std::size_t cut = 0;  // bytes dropped from the end of the file
};

// The memo file of `memo` (empty for kNone).
std::vector<uint8_t> encode_memo(const MemoSpec& memo);

// The name of a file beside the table `dbf_name`: its stem, a dot and `extension`
// ("DBT"), in lower case when the table's extension begins with a lower-case letter.
std::string sibling_name(const std::string& dbf_name, std::string extension);

// The block number of each memo of `memo`, in order.
std::vector<uint32_t> memo_blocks(const MemoSpec& memo);

// The cell of a memo field of `size` bytes that points at `block`: ten digits,
// right-aligned, or (Visual FoxPro, 4 bytes) the number in binary, little-endian.
std::string memo_cell(uint32_t block, uint16_t size);

// The memo file name of the table `dbf_name`: sibling_name with "DBT", or "FPT" for
// FoxPro; "" for kNone.
std::string memo_name(const std::string& dbf_name, MemoKind kind);

// Writes `dbf_name` in `dir`, its memo file when `memo` has one, and the .cpg file
// beside it (same stem, extension in the table's case) holding `cpg` when given. Every
// file must not exist yet. Throws std::runtime_error when one cannot be written.
void write_dialect_table(const std::string& dir, const std::string& dbf_name,
                         const DialectTable& table, const MemoSpec& memo = {},
                         const std::optional<std::string>& cpg = std::nullopt);

}  // namespace tabscope::test
