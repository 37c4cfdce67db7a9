// The codes of the problems a table's records can show, one set for the record decoder,
// the memo reader and whatever reports them.
#pragma once

#include <string_view>

namespace tabscope {

inline constexpr std::string_view kProblemDeletionFlag = "deletion_flag";
inline constexpr std::string_view kProblemNumber = "number";
inline constexpr std::string_view kProblemDate = "date";
inline constexpr std::string_view kProblemLogical = "logical";
inline constexpr std::string_view kProblemDatetime = "datetime";
inline constexpr std::string_view kProblemMemoPointer = "memo_pointer";
inline constexpr std::string_view kProblemMemoBlock = "memo_block";
inline constexpr std::string_view kProblemNullFlags = "null_flags";
// Judged by the deep check over a whole column or table, never by one record.
inline constexpr std::string_view kProblemColumnShift = "column_shift";
inline constexpr std::string_view kProblemEncoding = "encoding";

}  // namespace tabscope
