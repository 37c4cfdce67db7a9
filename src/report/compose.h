// COMPOSE: one record of the structure table as the 24-character field line of the
// listing, and the colour string it is drawn in, chosen by the field's type letter.
#pragma once

#include <cstdint>
#include <string>

#include "dbf/tables.h"
#include "screen/color_scheme.h"

namespace tabscope {

// Width of a field line.
inline constexpr int kFieldLineWidth = 24;

// What compose reads of one record of the structure table.
struct StructureRecord {
  int64_t recno;
  std::string field_name;  // as stored, blank-padded
  std::string field_type;
  int64_t field_len;
  int64_t field_dec;
};

// A field line and the colour string to draw it in.
struct FieldLine {
  std::string lineo;
  ColorString fld_col;
};

// The line for `record`: number, name as stored, type letter, length and decimals,
// numbers too wide shown as asterisks; and the colour string for the type
// (C c_magenta, D c_green, L c_cyan, M c_red, N c_yellow) or " " for any other type.
// Pure.
FieldLine field_line(const StructureRecord& record, const ColorScheme& scheme);

// The field line of the current record of the structure table open in the current work
// area of `tables`; at end of file (or with no table open) the line "" and the colour
// " ". Reads only: moves no record pointer and draws nothing.
FieldLine compose(const Tables& tables, const ColorScheme& scheme);

}  // namespace tabscope
