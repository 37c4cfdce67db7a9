// The listing for scripts run through the real binary, with no terminal, for the tests
// of --json, --list and --check: every JSON document it writes is held to the listing's
// JSON Schema (docs/listing.schema.json) on the way.
#pragma once

#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace tabscope::e2e {

// "" when `document` is valid by the listing's JSON Schema (python3-jsonschema); what
// the validator says is wrong otherwise.
std::string schema_faults(const std::string& document);

// Runs tabscope with `args` in `dir`, without a terminal, in the C.UTF-8 locale, as root
// or as "nobody". When
// `args` ask for JSON and it writes any, a gtest failure is added unless the document
// is valid by the schema.
PlainRun listing(const std::string& dir, const std::vector<std::string>& args,
                 bool as_nobody = false);

}  // namespace tabscope::e2e
