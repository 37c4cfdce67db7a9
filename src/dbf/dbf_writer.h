// The project's own dBASE III writer: encoding a table into bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf_format.h"
#include "dbf/table_header.h"

namespace tabscope {

// One field descriptor to write: `length` is byte 16 and `decimals` byte 17 (for a
// character field longer than 255 bytes, byte 17 holds the high byte of its length).
struct DbfField {
  std::string name;  // at most 10 bytes
  char type = 'C';   // C, N, L, D or M
  uint8_t length = 0;
  uint8_t decimals = 0;

  bool operator==(const DbfField&) const = default;
};

// The bytes `field` takes in a record (see field_size).
int field_width(const DbfField& field);

// Today's date in local time.
DbfDate today_dbf_date();
// Today's date in Coordinated Universal Time, from the clock alone: no time zone is read
// (which costs a file read and its parsing), for a table that is this run's own.
DbfDate today_utc_dbf_date();

// One record: a value per field, in field order (missing values are blank). Values are
// cut to the field's width; N fields and M fields (their memo block number) are
// right-aligned, every other type left-aligned, all blank-filled.
using DbfRecord = std::vector<std::string>;

// The 32 descriptor bytes of `field`: the name (up to 10 bytes, NUL-filled), the type,
// the length at byte 16 and the decimals at byte 17.
std::array<uint8_t, kDbfDescriptorSize> encode_descriptor(const DbfField& field);

// A whole table file: header (dated `date`), descriptors, terminator, the records (each
// after a blank deletion flag) and the end marker.
std::vector<uint8_t> encode_dbf(const std::vector<DbfField>& fields,
                                const std::vector<DbfRecord>& records,
                                DbfDate date = today_dbf_date());

}  // namespace tabscope
