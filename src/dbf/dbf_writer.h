// The project's own dBASE III writer: encoding a table into bytes, and writing bytes to a
// file that must not exist yet, leaving nothing behind on failure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "dbf/dbf_header.h"

namespace tabscope {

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

// Creates `path` (mode 0644 less the umask), which must not exist (not even as a
// symlink), writes all of `bytes` and closes it. On any failure the file it created is
// removed again (only while the name still refers to it) and the DOS error names `path`.
Status write_new_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tabscope
