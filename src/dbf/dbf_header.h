// The dBASE III table header as the screens take it: the strict check (version byte 03h
// or 83h, the types C, N, L, D and M, names of up to 10 bytes) on top of the decoder of
// every dialect (table_header.h), from bytes already in memory. No file access happens
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbf/dbf_format.h"

namespace tabscope {

struct TableHeader;

// One field descriptor as stored: `length` is byte 16 and `decimals` byte 17 (for a
// character field longer than 255 bytes, byte 17 holds the high byte of its length).
struct DbfField {
  std::string name;  // at most 10 bytes, ASCII letters upper-cased
  char type = 'C';   // C, N, L, D or M
  uint8_t length = 0;
  uint8_t decimals = 0;

  bool operator==(const DbfField&) const = default;
};

// The bytes a field of type `type` takes in a record, from its length and decimals
// figures: for C, length + 256 x decimals (a character field longer than 255 bytes keeps
// the high byte of its length in the decimals); for the other types, the length alone.
int64_t field_size(char type, int64_t length, int64_t decimals);
// The same for a stored descriptor.
int field_width(const DbfField& field);

// The two figures of the structure summary: the bytes of a record without its memo
// fields (1 for the deletion flag plus the size of every other field) and the sizes of
// the memo fields.
struct RecordBytes {
  int64_t used = 1;
  int64_t memo = 0;
  // Counts one field, as field_size() sizes it.
  void add(char type, int64_t length, int64_t decimals);
};
RecordBytes record_bytes(const std::vector<DbfField>& fields);

// The decimals of a field as the structure listing shows them: byte 17 for C and N
// fields, 0 for the others.
int listed_decimals(const DbfField& field);

// Whether any of `fields` is a memo (M) field: such a table goes with a memo file.
bool has_memo_field(const std::vector<DbfField>& fields);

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

struct DbfHeader {
  uint8_t version = kDbfVersion;
  DbfDate last_update;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  std::vector<DbfField> fields;
  // Each field's name bytes up to the first NUL, as stored (not upper-cased), in the
  // order of `fields`.
  std::vector<std::string> stored_names;
};

enum class HeaderFault {
  kNone,
  kNotDbase,   // too short, wrong version, or a header length that does not fit
  kFieldType,  // a descriptor whose type letter is not C, N, L, D or M
};

struct HeaderDecode {
  HeaderFault fault = HeaderFault::kNone;
  DbfHeader header;  // meaningful only when fault is kNone
  // Why the header was refused, in plain words ("version byte 30h", "field 3 PRICE has
  // type F"); names appear as their code page 437 glyphs in UTF-8. "" when fault is kNone.
  std::string reason;
};

// How many bytes from the start of the file the whole header takes, judged from its
// first bytes (`prefix`, normally 32 of them) and the file's size; 0 when those already
// show that the file is not a dBASE III table.
std::size_t dbf_header_size(std::span<const uint8_t> prefix, uint64_t file_size);

// The strict check alone, on a header of any dialect already decoded (see
// table_header.h): kNotDbase unless its version byte is 03h or 83h, kFieldType when a
// field's type is not C, N, L, D or M, else kNone; as decode_dbf_header() judges.
HeaderFault strict_fault(const TableHeader& header);

// Decodes a header from `bytes`, which hold the start of a file of `file_size` bytes.
// The header length must lie within both. Never reads outside `bytes`.
HeaderDecode decode_dbf_header(std::span<const uint8_t> bytes, uint64_t file_size);

}  // namespace tabscope
