// What is wrong with a table that can still be read: the faults its header shows when
// held against itself, the file's size and the memo file's header. Judged from those
// alone (no record is read), so the cost stays that of a header. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/memo_header.h"
#include "dbf/table_header.h"

namespace tabscope {

// The kinds of fault a header can show; each has a name of its own in the listing
// (header_code_name).
enum class HeaderCode {
  kFileShort,
  kFileLong,
  kRecordLength,
  kOffsets,
  kHeaderLength,
  kNoTerminator,
  kDate,
  kDuplicateName,
  kNameBytes,
  kFieldLength,
  kDecimals,
  kMemoMissing,
  kMemoUnreadable,
  kMemoShort,
  kCpgUnreadable,  // added by the survey, which reads the .cpg file
};

// The name the listing gives `code` ("file_short", "memo_missing", ...).
std::string_view header_code_name(HeaderCode code);

// One fault: its code and a plain sentence that names the figures.
struct HeaderProblem {
  HeaderCode code;
  std::string text;
};

// What was found of the memo file of a table with memo fields.
struct MemoFacts {
  bool found = false;                // a memo file was found and opened
  std::string name;                  // its name, or the name looked for
  std::optional<MemoHeader> header;  // when its first bytes hold one
  uint64_t size = 0;                 // its size in bytes
  // When not found: why it could not be opened or looked for, where that is not its
  // absence ("permission denied"); "" when it is simply not there.
  std::string failure = {};
};

// The faults of the table whose header is `header`, in a file of `file_size` bytes;
// `memo` is what was found of its memo file (unused when it has no memo fields). Field
// names in the sentences are as shown_field_name gives them. Empty for a sound table.
std::vector<HeaderProblem> header_problems(const TableHeader& header, uint64_t file_size,
                                           const MemoFacts& memo,
                                           const std::vector<std::string>& names);

}  // namespace tabscope
