// Inspecting and rendering the tables of the listing for scripts a batch at a time, on
// several threads: the headers of many tables are read and formatted side by side, and
// the results come back in the order of the names, whatever the number of threads.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "listing/listing_json.h"

namespace tabscope {

enum class ListingFormat { kText, kJson };

// One table inspected and rendered: whether it could be read, and its text (the JSON
// form: its object on one line; the text form: its lines, or its error line when it
// could not be read).
struct RenderedTable {
  bool ok = false;
  std::string text;
};

// The threads worth starting for a listing of `tables` tables on this machine: 1 for a
// few tables, otherwise as many as there are processors, at most 16.
std::size_t listing_threads(std::size_t tables);

class BatchRenderer {
 public:
  // Renders in `format` on `threads` threads (at least 1; the calling one among them).
  BatchRenderer(ListingFormat format, std::size_t threads);

  // Inspects each table of `names` (see inspect_table) and renders it; the results are
  // in the order of `names`. Returns when all are done; an exception in any thread is
  // thrown here.
  std::vector<RenderedTable> render(std::span<const std::string> names);

 private:
  RenderedTable render_one(const std::string& name, JsonTableWriter& writer) const;

  ListingFormat format_;
  std::vector<JsonTableWriter> writers_;  // one per thread, kept from batch to batch
};

}  // namespace tabscope
