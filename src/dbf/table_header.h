// Table headers of every dialect the listing reads (FoxBASE, dBASE III, IV and 7,
// FoxPro, Visual FoxPro), decoded from bytes already in memory: the dialect, the
// prefix's figures and every field with its type, size, offset and flags, and the
// figures of the summary line. The screens' own dBASE III rule (dbase3_rule.h) stands
// on top of this decoder. No file access happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "dbf/dbf_format.h"

namespace tabscope {

enum class Dialect { kFoxBase, kDbase3, kDbase4, kDbase7, kFoxPro, kVisualFoxPro };

// The dialect's name as the listing gives it ("FoxBASE", "dBASE III", "dBASE IV",
// "dBASE 7", "FoxPro", "Visual FoxPro").
std::string_view dialect_name(Dialect dialect);

// The dialect that version byte `version` (byte 0) stands for, or nothing.
std::optional<Dialect> dialect_of(uint8_t version);

// The date of last update as stored in bytes 1-3: years since 1900 (kDbfBaseYear),
// month, day.
struct DbfDate {
  uint8_t year = 0;
  uint8_t month = 1;
  uint8_t day = 1;
};

// Whether `date` is a day of the calendar: a month from 1 to 12 and a day that month has
// in that year.
bool is_calendar_day(const DbfDate& date);

// The bytes a field of type `type` takes in a record, from its length and decimals
// bytes: for C, length + 256 x decimals (a character field longer than 255 bytes keeps
// the high byte of its length in the decimals); for the other types, the length alone.
int64_t field_size(char type, int64_t length, int64_t decimals);

// One field descriptor of any dialect.
struct TableField {
  std::string stored_name;       // the name bytes up to the first NUL, as stored
  bool bytes_after_nul = false;  // a nonzero byte follows that NUL within the name bytes
  char type = 'C';               // the type letter as stored, whatever it is
  uint8_t length = 0;            // byte 16 (dBASE 7: byte 33)
  uint8_t decimals_byte = 0;     // byte 17 (dBASE 7: byte 34)
  int64_t size = 0;              // the bytes it takes in a record (see field_size)
  int decimals = 0;              // byte 17 for C, N, F, B and Y; 0 for the others
  int64_t offset = 0;            // in the record: the stored displacement (Visual FoxPro), else
                                 // 1 + the sizes of the fields before it
  uint8_t flags = 0;             // Visual FoxPro field flags (byte 18); 0 elsewhere
};

// The names of the Visual FoxPro field flags set in `flags`, in this order: "system"
// (01h), "nullable" (02h), "binary" (04h, without 08h), "autoincrement" (08h, stored
// as 0Ch).
std::vector<std::string_view> field_flag_names(uint8_t flags);

struct TableHeader {
  Dialect dialect = Dialect::kDbase3;
  uint8_t version = kDbfVersion;
  DbfDate last_update;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t language_driver = 0;  // byte 29
  std::vector<TableField> fields;
  // Whether a 0Dh (or, where the header length agrees, 0Ah) ends the descriptors.
  bool terminated = false;
  // Whether the header length is what the fields take: descriptors and terminator, or
  // those and the 263-byte backlink area (FoxPro, Visual FoxPro).
  bool length_fits = false;
  // The header length the fields take without a backlink area.
  std::size_t fitting_length = 0;
  // Visual FoxPro: whether the stored field offsets were impossible (0, overlapping, or
  // past the record length) and each field's offset is 1 + the sizes before it instead.
  bool offsets_replaced = false;
  // The bytes each record takes in the file: the record length, or the deletion flag and
  // the fields' sizes where those disagree with it and the file's length confirms them
  // (the header, the counted records of that size, and maybe the end mark).
  std::size_t record_stride = 0;
};

// Whether `field` keeps its value in the memo file in `dialect`: M, G, P and W
// everywhere, B except in Visual FoxPro (where it is a double). Inline: it is asked of
// every field several times per table.
inline bool is_memo_type(Dialect dialect, char type) {
  if (type == 'M' || type == 'G' || type == 'P' || type == 'W') return true;
  return type == 'B' && dialect != Dialect::kVisualFoxPro;
}
bool has_memo_fields(const TableHeader& header);

// Field `i`'s name as the listing shows it, of the header `h` whose names decoded are
// `names` (one per field), or none where no name needed decoding: then as stored. The
// view is of `h` or `names`.
std::string_view shown_field_name(const TableHeader& h, const std::vector<std::string>& names,
                                  std::size_t i);

// The two figures of the summary line: the bytes of a record without its memo fields (1
// for the deletion flag plus the size of every field kept in the record) and the sizes
// of the fields kept in the memo file (see is_memo_type).
struct RecordBytes {
  int64_t used = 1;
  int64_t memo = 0;
};
RecordBytes record_bytes(const TableHeader& header);

// How many bytes from the start of the file the whole header takes, judged from its
// first bytes (normally 32) and the file's size; 0 when those already show that the
// file holds no table header of any dialect.
std::size_t table_header_size(std::span<const uint8_t> prefix, uint64_t file_size);

// Decodes a header of any dialect from `bytes`, the start of a file of `file_size`
// bytes; the header length must lie within both. Never reads outside `bytes`. A refusal
// is the database error "no dbf" with why ("version byte 0Dh", "header length 20, too
// short").
Result<TableHeader> decode_table_header(std::span<const uint8_t> bytes, uint64_t file_size);

// A byte as "0Dh".
std::string hex_byte(uint8_t byte);

}  // namespace tabscope
