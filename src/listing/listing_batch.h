// Surveying and rendering the tables of the listing for scripts on a few threads kept
// for the whole listing: the headers of many tables are read and formatted side by
// side, a window of them ahead of the one being written, and the results come back in
// the order of the items, whatever the number of threads. When no thread can be started
// (a process limit, a pids cgroup), the calling thread does all the work.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "listing/gather.h"
#include "listing/listed_table.h"
#include "listing/listing_mode.h"

namespace tabscope {

// How one table is rendered: its text in the listing's form, made by thread `thread`
// (from 0, the calling one, below the renderer's threads), so that a form can keep
// state of its own for each thread.
using TableRender = std::function<std::string(const ListedTable& table, std::size_t thread)>;

// One table surveyed and rendered: whether it could be read, whether it is sound (read,
// and no problem found), and its text (the JSON form: its object on one line; the text
// form: its lines, or its error line when it could not be read; the check: a line per
// problem, or its error line).
struct RenderedTable {
  bool ok = false;
  bool sound = false;
  std::string text;
  std::optional<FileIdentity> id = std::nullopt;  // the file, when it could be opened
};

// The threads worth having for a listing of `tables` tables on this machine, the
// calling one included: 1 below 3000 tables, one more for each 1500 (with `deep`, one
// for each table: reading its records is worth a thread), never more than the
// processors nor than kMaxListingThreads.
inline constexpr std::size_t kMaxListingThreads = 6;
std::size_t listing_threads(std::size_t tables, bool deep = false);

class BatchRenderer {
 public:
  // Surveys the tables as `mode` says (its records too when deep, in its encoding when
  // given; its form is `render`'s) and renders each with `render`, on up to `threads`
  // threads (at least 1: the calling one). The helpers that can be started are started
  // here and wait, without spinning, for each batch; those that cannot are done without.
  // Files beside the tables are looked up in `folders` (not owned; it must outlive the
  // renderer), which reads a folder not yet in it once.
  BatchRenderer(TableRender render, const ListingMode& mode, std::size_t threads,
                FolderIndexes& folders);
  // Stops the helpers and waits for them.
  ~BatchRenderer();
  BatchRenderer(const BatchRenderer&) = delete;
  BatchRenderer& operator=(const BatchRenderer&) = delete;

  // Surveys each item (see survey_table; an item's failure stands for its survey),
  // checks its records when the mode is deep (see check_listed_records), renders it, and hands it
  // to `consume` on the calling thread, in the order of `items`, until `consume` returns false.
  // Only a bounded window of tables is rendered ahead of the one consumed. Returns when none of its
  // work is left in any thread; an exception in any thread is thrown here.
  void render(std::span<const ListingItem> items,
              const std::function<bool(const RenderedTable&)>& consume);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace tabscope
