// Inspecting and rendering the tables of the listing for scripts a batch at a time, on
// several threads: the headers of many tables are read and formatted side by side, and
// the results come back in the order of the names, whatever the number of threads.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/folder_index.h"
#include "listing/listing_json.h"

namespace tabscope {

enum class ListingFormat { kText, kJson, kCheck };

// One table surveyed and rendered: whether it could be read, whether it is sound (read,
// and no problem found), and its text (the JSON form: its object on one line; the text
// form: its lines, or its error line when it could not be read; the check: a line per
// problem, or its error line).
struct RenderedTable {
  bool ok = false;
  bool sound = false;
  std::string text;
};

// The threads worth starting for a listing of `tables` tables on this machine: 1 for a
// few tables, otherwise as many as there are processors, at most 16.
std::size_t listing_threads(std::size_t tables);

class BatchRenderer {
 public:
  // Renders in `format` on `threads` threads (at least 1; the calling one among them).
  BatchRenderer(ListingFormat format, std::size_t threads);

  // Surveys each table of `names` (see survey_table) and renders it; the results are
  // in the order of `names`. Returns when all are done; an exception in any thread is
  // thrown here.
  std::vector<RenderedTable> render(std::span<const std::string> names);

 private:
  RenderedTable render_one(const std::string& name, JsonTableWriter& writer) const;

  ListingFormat format_;
  std::vector<JsonTableWriter> writers_;  // one per thread, kept from batch to batch
  // The folders beside whose tables memo and .cpg files are looked up, each read once
  // per listing; shared by the threads.
  mutable FolderIndexes folders_;
};

}  // namespace tabscope
