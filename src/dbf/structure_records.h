// The records of a structure table, read once: each record's FIELD_NAME, FIELD_TYPE,
// FIELD_LEN and FIELD_DEC, with the four fields found by name once for the whole table,
// so that the structure screens and their totals never look a field up again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/table_file.h"

namespace tabscope {

// One record of the structure table: one field of the table viewed.
struct StructureRecord {
  int64_t recno;           // from 1: the field's place in the table viewed
  std::string field_name;  // as stored, blank-padded
  std::string field_type;
  int64_t field_len;
  int64_t field_dec;
};

// The whole number a numeric field's text begins with, after leading blanks and an
// optional '+'; 0 when there is none or it does not fit.
int64_t leading_number(std::string_view text);

// Every record of `table`, in order, as Tables::field_text and field_number read them
// (either case for the field names): "" and 0 for a field the table lacks or a record
// it cannot read. Meant for a structure table, which holds one record a field of another
// table (a few thousand at most): every record is kept.
std::vector<StructureRecord> structure_records(const TableFile& table);

}  // namespace tabscope
