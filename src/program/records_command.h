// `tabscope --csv TABLE` and `tabscope --records TABLE`: the table found as the listing
// finds one, surveyed as the listing surveys it, then every record written in the form
// asked for (see records/record_export.h).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "records/record_forms.h"

namespace tabscope {

// Writes the records of the table `path` in `form` to `out`, the problems and failures
// to `err` (neither owned): the deleted records too when `deleted`, text in `encoding`
// when given, else in the table's own code page. A folder, or a table that cannot be
// read, is one line on `err` as the listing words it, and nothing on `out`. Returns the
// exit status (see write_records; 1 for a table that cannot be read).
int run_records(RecordForm form, const std::string& path, bool deleted,
                const std::optional<std::string>& encoding, std::FILE* out, std::FILE* err);

}  // namespace tabscope
