// The three forms of the listing for scripts, each whole in one place: how it renders a
// table, on whichever of the listing's threads takes it, and how its rendered tables
// make the output (the JSON document around its objects; the text with a blank line
// between tables and the failures on the error stream; the check's lines).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "listing/listed_table.h"
#include "listing/listing_batch.h"
#include "listing/listing_mode.h"
#include "listing/listing_output.h"

namespace tabscope {

class ListingForm {
 public:
  virtual ~ListingForm() = default;
  // `table`'s text in this form (see RenderedTable), rendered by thread `thread` (from 0,
  // the calling one, below the threads the form was made for). Threads of different
  // numbers may call it at once.
  virtual std::string render(const ListedTable& table, std::size_t thread) = 0;
  // What comes before the first table, each table in order, and what follows the last.
  virtual void begin(ListingOutput&) {}
  virtual void table(ListingOutput& output, const RenderedTable& table) = 0;
  virtual void end(ListingOutput&) {}
};

// The form `format` for a listing rendered on up to `threads` threads.
std::unique_ptr<ListingForm> make_listing_form(ListingFormat format, std::size_t threads);

}  // namespace tabscope
