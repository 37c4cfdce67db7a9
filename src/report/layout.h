// The shape of the structure report: which layout a number of fields gets, how many
// pages the listing needs, where field lines go, and the frame glyphs of the heading and
// the listing. Shared by the heading and the listing so both choose alike.
#pragma once

#include <cstdint>

namespace tabscope {

enum class Layout { kOneColumn, kTwoColumns, kThreeColumns };

// Fields shown one under another in a column, and on one page of three columns.
inline constexpr int kColumnRows = 18;
inline constexpr int kPageFields = 3 * kColumnRows;
// Screen rows of the field lines: from kFirstFieldRow up to, not including, kEndFieldRow.
inline constexpr int kFirstFieldRow = 4;
inline constexpr int kEndFieldRow = kFirstFieldRow + kColumnRows;
// Most fields the listing can show: three pages of three columns.
inline constexpr int kMaxListedFields = 3 * kPageFields;

// Code page 437 frame glyphs.
inline constexpr char kTopLeft = '\xC9';
inline constexpr char kHorizontal = '\xCD';
inline constexpr char kTopRight = '\xBB';
inline constexpr char kVertical = '\xBA';
inline constexpr char kRule = '\xC4';
inline constexpr char kBottomLeft = '\xC8';
inline constexpr char kBottomRight = '\xBC';

// The layout for `fields` fields: one column up to 18, two up to 36, three above.
Layout layout_for(int64_t fields);

// Pages of three columns the listing shows for `fields` fields: 0 for the one- and
// two-column layouts (and for more fields than three pages hold), else 1 to 3.
int three_column_pages(int64_t fields);

}  // namespace tabscope
