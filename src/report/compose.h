// COMPOSE: one record of the structure table as the 24-character field line of the
// listing, and the colour string it is drawn in, chosen by the field's type letter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "dbf/structure_records.h"
#include "screen/color_scheme.h"

namespace tabscope {

// Width of a field line.
inline constexpr int kFieldLineWidth = 24;

// The colour string of a place with no field (it restores the start colours), and the
// one blank of a field whose type has no colour of its own (which does the same).
inline constexpr ColorString kNoFieldColor{};
inline constexpr ColorString kOtherTypeColor{" "};

// A field line and the colour string to draw it in; by default no field: the empty line
// in kNoFieldColor. The colour string is the scheme's own or one of the two above, and
// must outlive the line.
struct FieldLine {
  std::array<char, kFieldLineWidth> text{};
  std::size_t size = 0;
  const ColorString* color = &kNoFieldColor;

  std::string_view lineo() const { return {text.data(), size}; }
  const ColorString& fld_col() const { return *color; }
};

// The line for `record`: number, name, type letter, length and decimals, numbers too
// wide shown as asterisks; and the colour string for the type (C c_magenta, D c_green,
// L c_cyan, M c_red, N c_yellow) or kOtherTypeColor for any other type. Pure.
FieldLine field_line(const StructureRecord& record, const ColorScheme& scheme);

// The field line of record `recno` (from 1) of the structure table `records`; past its
// last record (at end of file) the line "" in kOtherTypeColor. Draws nothing.
FieldLine compose(std::span<const StructureRecord> records, int64_t recno,
                  const ColorScheme& scheme);

}  // namespace tabscope
