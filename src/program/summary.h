// The structure summary: opens the chosen table, copies its structure into the scratch
// table, has the heading and the listing drawn, and writes the totals on the bottom row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/tables.h"
#include "runtime/keyboard.h"
#include "screen/color_scheme.h"
#include "screen/screen.h"

namespace tabscope {

// The error report names the procedure the summary runs in, the main procedure.
inline constexpr std::string_view kProcName = "TABSCOPE";
// The statement numbers of the summary's failing statements in the error report, fixed
// so that they stay what the manual shows whatever code moves around them.
inline constexpr int kStatementUse = 57;            // opening the chosen table
inline constexpr int kStatementCopyStructure = 59;  // writing the scratch table
inline constexpr int kStatementUseScratch = 61;     // opening the scratch table

// What the summary counted and summed.
struct Summary {
  int64_t trec = 0;     // records of the viewed table
  int64_t tfields = 0;  // its fields: records of the structure table
  int64_t total = 0;    // bytes of a record without the memo fields, plus the deletion flag
  int64_t mtotal = 0;   // bytes of the memo fields
};

// Runs the summary for `fname` with the work area that `tables` has current (the viewed
// table) and area B (the structure table): clears the screen, draws the heading, the
// listing and the summary line, erases the scratch table again, and returns the counts
// and totals. A failing table service goes through the error report (which may end the
// program by throwing ProgramExit); after I the remaining steps go on. Leaves area B
// current and empty, and c_yellow current.
Summary structure_summary(Screen& screen, Keyboard& keyboard, Tables& tables,
                          const std::string& fname, const ColorScheme& scheme);

}  // namespace tabscope
