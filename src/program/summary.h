// The structure summary: opens the chosen table, copies its structure into the scratch
// table, has the heading and the listing drawn, and writes the totals on the bottom row.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/session.h"

namespace tabscope {

// The error report names the procedure the summary runs in, the main procedure.
inline constexpr std::string_view kProcName = "TABSCOPE";
// The statement numbers of the summary's failing statements in the error report, fixed
// so that they stay what the manual shows whatever code moves around them.
inline constexpr int kStatementUse = 57;            // opening the chosen table
inline constexpr int kStatementCopyStructure = 59;  // writing the scratch table
inline constexpr int kStatementUseScratch = 61;     // opening the scratch table

// Runs the summary for session.fname: sets trec, tfields, total and mtotal, draws the
// screen, and erases the scratch table again. A failing table service goes through the
// error report (which may end the program); after I the remaining steps go on.
void structure_summary(Session& session);

// The bytes a record of the structure table's field adds to the record length: the
// whole length of a character field, FIELD_LEN + 256 x FIELD_DEC.
int64_t field_bytes(const std::string& type, int64_t len, int64_t dec);

}  // namespace tabscope
