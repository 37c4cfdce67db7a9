// The project's own dBASE III writer: encoding a table (and a memo file) into bytes, and
// writing bytes to a file that must not exist yet, leaving nothing behind on failure.
// The odd-table settings exist so that tests can make malformed or unusual tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/posix_file.h"
#include "base/status.h"
#include "dbf/dbf_header.h"

namespace tabscope {

// Today's date in local time.
DbfDate today_dbf_date();

// One record: a value per field, in field order (missing values are blank). Values are
// cut to the field's width; N fields and M fields (their memo block number) are
// right-aligned, every other type left-aligned, all blank-filled.
using DbfRecord = std::vector<std::string>;

// Settings that make a table differ from the plain, valid one. Everything left unset
// gives the normal encoding.
struct DbfOddities {
  std::optional<uint8_t> version;         // default 03h, or 83h when a field is M
  std::optional<DbfDate> date;            // default today
  std::optional<uint32_t> record_count;   // default the number of records given
  std::optional<uint16_t> header_length;  // default the bytes actually written
  std::optional<uint16_t> record_length;  // default 1 + the field widths
  // Written after the descriptors; nullopt writes none (the header then ends with the
  // last descriptor).
  std::optional<uint8_t> terminator = kDbfDescriptorEnd;
  // When not empty, written in place of the descriptors encoded from the fields (the
  // fields still shape the records).
  std::vector<std::array<uint8_t, kDbfDescriptorSize>> raw_descriptors;
  bool end_marker = true;  // 1Ah after the last record
};

// The 32 descriptor bytes of `field`: the name (up to 10 bytes, NUL-filled), the type,
// the length at byte 16 and the decimals at byte 17.
std::array<uint8_t, kDbfDescriptorSize> encode_descriptor(const DbfField& field);

// A whole table file: header, descriptors, terminator, the records (each after a blank
// deletion flag) and the end marker.
std::vector<uint8_t> encode_dbf(const std::vector<DbfField>& fields,
                                const std::vector<DbfRecord>& records, const DbfOddities& odd = {});

// A minimal dBASE III memo file holding `memos`, one after another from block 1, each
// ended by two 1Ah bytes and padded to whole 512-byte blocks. `blocks` (if given)
// receives the block number of each memo, for the M fields of the table.
std::vector<uint8_t> encode_dbt(const std::vector<std::string>& memos,
                                std::vector<uint32_t>* blocks = nullptr);

// Creates `path` (mode 0644 less the umask), which must not exist (not even as a
// symlink), writes all of `bytes` and closes it. On any failure the file it created is
// removed again (only while the name still refers to it) and the DOS error names `path`.
Status write_new_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tabscope
