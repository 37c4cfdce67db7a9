/*
 * Builds, in memory, the bytes of a table file and of its memo file from plain descriptions, then
 * writes them out as siblings sharing one stem. A table grows front to back: prefix, descriptors,
 * whatever ends the header, then the records; its counts and lengths are patched in last, once
 * known or overridden. A memo file is a header padded to whole blocks followed by memos padded the
 * same way, so block numbers follow from sizes alone. The two encoders share no state: a test
 * links them by placing block numbers in the table's memo cells.
 */
#include "support/dialect_table.h"

#include <algorithm>
#include <stdexcept>

#include "dbf/dbf_format.h"
#include "support/dbf_fixture.h"

namespace tabscope::test {
namespace {

constexpr std::size_t kMemoHeaderSize = 512;

// Overwrites four bytes in place, highest first, so `out` must already reach at + 4; 0x0200 is
// stored as 00 00 02 00.
void put_be32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

void put_be16(std::vector<uint8_t>& out, std::size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Copies only the bytes it has and relies on the caller's zeroed buffer for the NUL fill. With
// room for 11, "PRICE" followed by "XY" gives PRICE, NUL, XY and three NULs. A name that fills the
// room pushes out both the NUL and the bytes after it.
void put_name(std::vector<uint8_t>& out, std::size_t at, std::size_t room, const DialectField& f) {
  std::string bytes = f.name.substr(0, room);
  if (!f.after_nul.empty()) bytes = (bytes + '\0' + f.after_nul).substr(0, room);
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Takes the table and an index rather than just the field, because the default displacement
// depends on the sizes of the fields before it.
std::vector<uint8_t> descriptor_32(const DialectTable& table, std::size_t index) {
  const DialectField& f = table.fields[index];
  std::vector<uint8_t> d(kDbfDescriptorSize, 0);
  put_name(d, 0, kDbfNameBytes, f);
  d[kDbfTypeAt] = static_cast<uint8_t>(f.type);
  if (table.layout == DbfLayout::kBacklink) {
    put_le32(d, 12, f.displacement.value_or(field_offset(table, index)));
    d[18] = f.flags;
  }
  d[kDbfLengthAt] = static_cast<uint8_t>(f.size);
  // A C field of 300 bytes (0x012C) stores 0x2C as its length and 1 here; its `decimals` is
  // ignored.
  d[kDbfDecimalsAt] =
      f.type == 'C' ? f.byte17.value_or(static_cast<uint8_t>(f.size >> 8)) : f.decimals;
  return d;
}

constexpr std::size_t kDbase2Prefix = 8;
constexpr std::size_t kDbase2Descriptor = 16;
// The prefix, 32 descriptors of 16 bytes and the terminator: 8 + 512 + 1.
constexpr std::size_t kDbase2Header = 521;

// A descriptor of `size` bytes whose name fills the bytes before the type, the length
// and the decimals after it at `length_at` and `decimals_at` (dBASE 7 and dBASE II).
std::vector<uint8_t> descriptor(const DialectField& f, std::size_t size, std::size_t type_at,
                                std::size_t length_at, std::size_t decimals_at) {
  std::vector<uint8_t> d(size, 0);
  put_name(d, 0, type_at, f);
  d[type_at] = static_cast<uint8_t>(f.type);
  d[length_at] = static_cast<uint8_t>(f.size);
  d[decimals_at] = f.decimals;
  return d;
}

std::vector<uint8_t> descriptor_16(const DialectField& f) {
  return descriptor(f, kDbase2Descriptor, 11, 12, 15);
}

// dBASE II's header, the whole file written: the table's figures in their own places.
std::vector<uint8_t> dbase2_header(const DialectTable& table) {
  std::vector<uint8_t> out(kDbase2Prefix, 0);
  out[0] = table.version;
  put_le16(out, 1, static_cast<uint16_t>(table.record_count.value_or(table.records)));
  out[3] = table.date.month;
  out[4] = table.date.day;
  // The year counts from 1900, so 124 is stored as 24.
  out[5] = static_cast<uint8_t>(table.date.year % 100);
  put_le16(out, 6,
           table.record_length.value_or(
               static_cast<uint16_t>(field_offset(table, table.fields.size()))));
  for (const DialectField& f : table.fields) append(out, descriptor_16(f));
  out.push_back(kDbfDescriptorEnd);
  // Zero-fills the unused descriptor room, so the header is as long for one field as for 32.
  out.resize(kDbase2Header, 0);
  return out;
}

std::vector<uint8_t> descriptor_48(const DialectField& f) {
  return descriptor(f, kDbase7DescriptorSize, 32, 33, 34);
}

// A record's cell of `f`: text types hold a short sample, binary ones zero bytes.
std::string sample_cell(const DialectField& f, uint32_t record) {
  std::string value;
  bool right = false;
  switch (f.type) {
    case 'C':
      value = "R" + std::to_string(record + 1);
      break;
    case 'N':
    case 'F':
      value = std::to_string(record + 1);
      right = true;
      break;
    case 'D':
      value = "20240131";
      break;
    case 'L':
      value = "T";
      break;
    case 'M':
      // A ten-byte memo cell is left blank, which means no memo; for another width, zero bytes say
      // the same.
      if (f.size != 10) return std::string(f.size, '\0');  // Visual FoxPro: 4 binary bytes
      break;
    default:
      return std::string(f.size, '\0');
  }
  // The cut must come before the padding: a value longer than the field would make the unsigned
  // subtraction below wrap round. In a 3-byte N field, record index 11 gives " 12".
  value = value.substr(0, f.size);
  const std::string pad(f.size - value.size(), ' ');
  return right ? pad + value : value + pad;
}

// Leaves the record count and both lengths zero; encode_table fills them in at the end.
std::vector<uint8_t> prefix(const DialectTable& table) {
  const std::size_t size = table.layout == DbfLayout::kDbase7 ? kDbase7PrefixSize : kDbfPrefixSize;
  std::vector<uint8_t> out(size, 0);
  out[kDbfVersionAt] = table.version;
  out[kDbfDateAt] = table.date.year;
  out[kDbfDateAt + 1] = table.date.month;
  out[kDbfDateAt + 2] = table.date.day;
  out[29] = table.language_driver;
  return out;
}

// The other kinds need a nonzero block size, since callers divide by this.
std::size_t block_size(const MemoSpec& memo) {
  return memo.kind == MemoKind::kDbase3 ? kDbtBlockSize : memo.block_size;
}

// The bytes `text` takes in the memo file, from the start of its first block to the end
// of its last.
std::vector<uint8_t> stored_memo(const MemoSpec& memo, const std::string& text, uint32_t type) {
  std::vector<uint8_t> stored;
  if (memo.kind == MemoKind::kDbase3) {
    stored.assign(text.begin(), text.end());
    stored.insert(stored.end(), {kDbtMemoEnd, kDbtMemoEnd});
  } else if (memo.kind == MemoKind::kDbase4) {
    stored = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
    // The length counts the block's 8-byte header too.
    put_le32(stored, 4, static_cast<uint32_t>(text.size() + 8));
    stored.insert(stored.end(), text.begin(), text.end());
  } else {
    stored.assign(8, 0);
    put_be32(stored, 0, type);
    // Unlike the dBASE IV length above, this one leaves out the 8-byte header.
    put_be32(stored, 4, static_cast<uint32_t>(text.size()));
    stored.insert(stored.end(), text.begin(), text.end());
  }
  const std::size_t block = block_size(memo);
  // Rounds up to whole blocks. With 512-byte blocks, a dBASE III text of 510 bytes plus its two
  // end marks fills one block, and 511 bytes take two. Even an empty memo takes a block, because
  // of its marks or header, so no two memos share a number.
  stored.resize((stored.size() + block - 1) / block * block, 0);
  return stored;
}

}  // namespace

uint32_t field_offset(const DialectTable& table, std::size_t index) {
  // Starts at 1 because the flag byte comes first in a record. Sizes 8 and 10 give offsets 1 and
  // 9; passing the number of fields gives the record length, 19.
  uint32_t offset = 1;
  for (std::size_t i = 0; i < index; ++i) offset += table.fields[i].size;
  return offset;
}

DialectField field(std::string name, char type, uint16_t size, uint8_t decimals, uint8_t flags) {
  return {
      .name = std::move(name), .type = type, .size = size, .decimals = decimals, .flags = flags};
}

std::vector<uint8_t> encode_table(const DialectTable& table) {
  // For this layout the header is the entire result: records, terminator choice, padding and cut
  // play no part.
  if (table.layout == DbfLayout::kDbase2) return dbase2_header(table);
  std::vector<uint8_t> out = prefix(table);
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    append(out, table.layout == DbfLayout::kDbase7 ? descriptor_48(table.fields[i])
                                                   : descriptor_32(table, i));
  }
  if (table.terminator) out.push_back(*table.terminator);
  append(out, table.header_tail);
  if (table.layout == DbfLayout::kBacklink) out.resize(out.size() + kDbfBacklinkSize, 0);
  out.resize(out.size() + table.header_padding, 0);
  // Measured after the tail, backlink area and padding, and before the first record, so it is
  // where the records start.
  const std::size_t header_length = out.size();

  for (uint32_t r = 0; r < table.records; ++r) {
    out.push_back(r < table.flags.size() ? table.flags[r] : kDbfLiveRecord);
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      const DialectField& f = table.fields[i];
      std::string cell = sample_cell(f, r);
      // An empty string given for a cell makes it blank; only a missing entry keeps the sample.
      // Given cells are filled with spaces whatever the field's type, so binary values should come
      // at full size.
      if (r < table.cells.size() && i < table.cells[r].size()) {
        cell = table.cells[r][i].substr(0, f.size);
        cell.resize(f.size, ' ');
      }
      out.insert(out.end(), cell.begin(), cell.end());
    }
  }
  if (table.end_marker) out.push_back(kDbfFileEnd);
  out.resize(out.size() - std::min(table.cut, out.size()));

  // Patched after the cut, so a shortened file still claims its full record count and header
  // length.
  put_le32(out, kDbfRecordCountAt, table.record_count.value_or(table.records));
  put_le16(out, kDbfHeaderLengthAt,
           table.header_length.value_or(static_cast<uint16_t>(header_length)));
  put_le16(out, kDbfRecordLengthAt,
           table.record_length.value_or(
               static_cast<uint16_t>(field_offset(table, table.fields.size()))));
  return out;
}

namespace {

// The first block a memo may take: the one after the 512-byte header.
uint32_t first_memo_block(const MemoSpec& memo) {
  const std::size_t block = block_size(memo);
  // Rounds up: 64-byte blocks give 8, while 512 and 1024 both give 1.
  return static_cast<uint32_t>((kMemoHeaderSize + block - 1) / block);
}

}  // namespace

// Measures each memo with stored_memo, which encode_memo also uses, so the numbers match the file.
// For FoxPro with 64-byte blocks, memos of 10 and 100 bytes start at blocks 8 and 9, and the next
// free block is 11.
std::vector<uint32_t> memo_blocks(const MemoSpec& memo) {
  std::vector<uint32_t> blocks;
  uint32_t next = first_memo_block(memo);
  for (const std::string& text : memo.memos) {
    blocks.push_back(next);
    next += static_cast<uint32_t>(stored_memo(memo, text, 1).size() / block_size(memo));
  }
  return blocks;
}

std::string memo_cell(uint32_t block, uint16_t size) {
  if (size == 4) {
    std::string cell(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) cell[i] = static_cast<char>(block >> (8 * i));
    return cell;
  }
  const std::string digits = std::to_string(block);
  // Digits longer than `size` are returned whole, not cut.
  return std::string(size > digits.size() ? size - digits.size() : 0, ' ') + digits;
}

std::vector<uint8_t> encode_memo(const MemoSpec& memo) {
  if (memo.kind == MemoKind::kNone) return {};
  const std::size_t block = block_size(memo);
  std::vector<uint8_t> out(std::size_t{first_memo_block(memo)} * block, 0);
  for (std::size_t i = 0; i < memo.memos.size(); ++i) {
    append(out, stored_memo(memo, memo.memos[i], i < memo.types.size() ? memo.types[i] : 1));
  }
  // The division is exact, since header and memos are whole blocks, and it comes before the cut,
  // so a shortened file keeps the number it had when complete.
  const auto next = memo.next_block.value_or(static_cast<uint32_t>(out.size() / block));
  if (memo.kind == MemoKind::kFoxPro) {
    put_be32(out, 0, next);
    put_be16(out, 6, memo.block_size);
  } else {
    put_le32(out, kDbtNextBlockAt, next);
    if (memo.kind == MemoKind::kDbase3) {
      out[kDbtVersionAt] = kDbtVersion;
    } else {
      put_le32(out, 4, memo.block_size);
      put_le16(out, 20, memo.block_size);
    }
  }
  out.resize(out.size() - std::min(memo.cut, out.size()));
  return out;
}

std::string sibling_name(const std::string& dbf_name, std::string extension) {
  const std::size_t dot = dbf_name.rfind('.');
  // Only the first letter after the last dot decides the case: "DATA.dbf" leads to "DATA.dbt", and
  // a name without a dot gets the extension in capitals.
  const bool lower = dot != std::string::npos && dot + 1 < dbf_name.size() &&
                     dbf_name[dot + 1] >= 'a' && dbf_name[dot + 1] <= 'z';
  if (lower) {
    // Shifts each character blindly, so `extension` must consist of capital letters A to Z.
    for (char& c : extension) c = static_cast<char>(c - 'A' + 'a');
  }
  return dbf_name.substr(0, dot) + "." + extension;
}

std::string memo_name(const std::string& dbf_name, MemoKind kind) {
  if (kind == MemoKind::kNone) return {};
  return sibling_name(dbf_name, kind == MemoKind::kFoxPro ? "FPT" : "DBT");
}

// Memo fields are not pointed at the memos here; the caller puts memo_cell values, made from
// memo_blocks, into `table.cells` first. Files are written one by one with no clean-up, so a
// failure leaves the earlier ones in place.
void write_dialect_table(const std::string& dir, const std::string& dbf_name,
                         const DialectTable& table, const MemoSpec& memo,
                         const std::optional<std::string>& cpg) {
  write_bytes(dir + "/" + dbf_name, encode_table(table));
  if (memo.kind != MemoKind::kNone) {
    write_bytes(dir + "/" + memo_name(dbf_name, memo.kind), encode_memo(memo));
  }
  // Tests for presence, not content: an empty string still produces a file.
  if (cpg) {
    write_bytes(dir + "/" + sibling_name(dbf_name, "CPG"),
                std::vector<uint8_t>(cpg->begin(), cpg->end()));
  }
}

}  // namespace tabscope::test
