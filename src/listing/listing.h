// The listing for scripts: `tabscope --list` and `tabscope --json` print the structure of
// tables as text or as one JSON document, `tabscope --check` only their problems, without
// a terminal. The tables are those of the folders named and the tables named (see
// gather_tables), or those of the current folder; each is surveyed in whatever dialect
// it is (see table_survey.h), and only headers are read: nothing is written.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_mode.h"

namespace tabscope {

// Runs the listing of `paths` (folders and tables, see gather_tables) in `mode`: the
// listing on `out`, one line per failure on `err` (neither stream is owned; the check
// puts its failures on `out` with its problems). Returns the exit status: 0 when every
// table could be read (for the check: and is sound, its records too when deep), 1 when
// any table or folder could not (has a problem), or the output could not be written.
// The text forms are written in `charset` (see LocaleText), JSON in UTF-8.
int run_listing(ListingMode mode, const std::vector<std::string>& paths, std::FILE* out,
                std::FILE* err, std::string_view charset = "UTF-8");

}  // namespace tabscope
