/*
 * Gathers the tables, has a batch renderer turn them into text with the chosen form, and writes
 * each result through one output object. The callback given to the renderer also drops repeats and
 * collects two flags, from which the exit status comes unless writing failed.
 */
#include "listing/listing.h"

#include <memory>
#include <string_view>
#include <unordered_set>

#include "base/stream_text.h"
#include "listing/gather.h"
#include "listing/listing_batch.h"
#include "listing/listing_forms.h"
#include "listing/listing_output.h"
#include "listing/locale_text.h"

namespace tabscope {
namespace {

struct IdentityHash {
  std::size_t operator()(const FileIdentity& id) const {
    return std::hash<uint64_t>{}(static_cast<uint64_t>(id.ino) * 0x9E3779B97F4A7C15u ^
                                 static_cast<uint64_t>(id.dev));
  }
};
using SeenFiles = std::unordered_set<FileIdentity, IdentityHash>;

}  // namespace

int run_listing(ListingMode mode, const std::vector<std::string>& paths, std::FILE* out,
                std::FILE* err, std::string_view charset) {
  // The items point to indexes held here, so this must outlive them.
  FolderIndexes folders;
  const std::vector<ListingItem> items = gather_tables(paths, folders);
  const std::size_t threads = listing_threads(items.size(), mode.deep);
  // The form and the renderer get the same thread count, as render is handed a thread number.
  const std::unique_ptr<ListingForm> form = make_listing_form(mode.format, threads);
  BatchRenderer renderer(
      [&](const ListedTable& t, std::size_t thread) { return form->render(t, thread); }, mode,
      threads, folders);
  LocaleText locale(charset);
  ListingOutput output(out, err, mode.format == ListingFormat::kJson ? nullptr : &locale);
  bool all_read = true;
  bool all_sound = true;
  // Only a second path can name a table again ("a" and "$PWD/a", "a/self" linking to
  // "a"): the file's device and inode say so, and the first spelling stands.
  SeenFiles seen;
  const bool may_repeat = paths.size() > 1;
  form->begin(output);
  renderer.render(items, [&](const RenderedTable& t) {
    // A repeat is passed over before the flags are touched, so it cannot change the exit status; a
    // table without an identity is always shown.
    if (may_repeat && t.id && !seen.insert(*t.id).second) return true;
    all_read = all_read && t.ok;
    all_sound = all_sound && t.sound;
    form->table(output, t);
    return !output.failed();
  });
  form->end(output);
  if (!output.finish()) {
    report_write_failure(err, output.error());
    return 1;
  }
  std::fflush(err);
  if (mode.format == ListingFormat::kCheck) return all_sound ? 0 : 1;
  return all_read ? 0 : 1;
}

}  // namespace tabscope
