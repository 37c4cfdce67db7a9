// The deep check of one table file: its records read once, in large blocks, the memo
// file read only where a pointer leads, and what they hold tallied (record_check.h).
// The file is opened read-only; nothing is written.
#pragma once

#include <optional>
#include <string>

#include "base/status.h"
#include "dbf/code_page.h"
#include "dbf/table_header.h"
#include "records/record_tally.h"

namespace tabscope {

// Checks the records of the table file `path`, whose header is `header` (already read
// and decoded), its text in `encoding`; `memo_path` is its memo file, or nothing when it
// has no memo fields or the file is missing (then its memo values are null, the header
// check having said so once). Records are counted by the header and never read past
// what the file holds. A file that cannot be opened or read whole is the DOS error
// naming it, with why.
Result<RecordCheck> check_table(const std::string& path, const TableHeader& header,
                                const TableEncoding& encoding,
                                const std::optional<std::string>& memo_path);

}  // namespace tabscope
