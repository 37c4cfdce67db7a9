// The records of a structure table, read once: each record's FIELD_NAME, FIELD_TYPE,
// FIELD_LEN and FIELD_DEC, with the four fields found by name once for the whole table,
// so that the structure screens and their totals never look a field up again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dbf/table_file.h"

namespace tabscope {

// The bytes of FIELD_NAME in a structure table.
inline constexpr std::size_t kStructureNameWidth = 10;

// One record of the structure table: one field of the table viewed, in the widths of the
// structure table's own fields.
struct StructureRecord {
  int64_t recno = 0;  // from 1: the field's place in the table viewed
  std::array<char, kStructureNameWidth> field_name{};  // as stored, blank-padded
  char field_type = ' ';                               // the type letter; blank for none
  int64_t field_len = 0;
  int64_t field_dec = 0;

  std::string_view name() const { return {field_name.data(), field_name.size()}; }
};

// The record of these values: `name` cut or blank-filled to its ten bytes, the first byte
// of `type` (blank when it is empty).
StructureRecord structure_record(int64_t recno, std::string_view name, std::string_view type,
                                 int64_t len, int64_t dec);

// The whole number a numeric field's text begins with, after leading blanks and an
// optional '+'; 0 when there is none or it does not fit.
int64_t leading_number(std::string_view text);

// Every record of `table`, in order, as Tables::field_text and field_number read them
// (either case for the field names): blank and 0 for a field the table lacks or a record
// it cannot read. Meant for a structure table, which holds one record a field of another
// table (a few thousand at most): every record is kept.
std::vector<StructureRecord> structure_records(const TableFile& table);

}  // namespace tabscope
