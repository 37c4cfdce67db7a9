// The listing for scripts: `tabscope --list` and `tabscope --json` print the structure of
// tables as text or as one JSON document, without a terminal. The tables are the ones
// named, or those of the current directory by the picker's rules; each is inspected by
// the same table rules as the screens, and only headers are read: nothing is written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "listing/listing_batch.h"

namespace tabscope {

// The tables to list. With names given, those names in that order. Otherwise the
// tables of the current directory by the picker's rules (regular files matching
// "*.dbf" in any case, no name that begins with a dot), sorted by their bytes, with no
// limit on their number; `error` is set (and `names` empty) when the directory cannot
// be read.
struct TableNames {
  std::vector<std::string> names;
  std::string error;
};
TableNames gather_tables(const std::vector<std::string>& named);

// Runs the listing of `named` (see gather_tables) in `format`: the listing on `out`,
// one line per failure on `err` (neither stream is owned). Returns the exit status: 0
// when every table could be read, 1 when any could not, the directory could not be
// read or the output could not be written.
int run_listing(ListingFormat format, const std::vector<std::string>& named, std::FILE* out,
                std::FILE* err);

}  // namespace tabscope
