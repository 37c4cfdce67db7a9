#include "listing/listing.h"

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "listing/gather.h"
#include "listing/listing_batch.h"
#include "listing/listing_json.h"
#include "listing/locale_text.h"
#include "listing/output.h"

namespace tabscope {
namespace {

// What is bound for the output is handed on in pieces of this size: most of the writes
// of a long listing are saved.
constexpr std::size_t kOutputPiece = 1 << 16;

// Writes the rendered tables in order: the JSON document around its objects, or the
// text with a blank line between tables and the failures on the error stream.
struct Writer {
  ListingFormat format;
  std::FILE* out;
  std::FILE* err;
  LocaleText* locale;        // the text forms' character set; none for JSON
  std::size_t written = 0;   // tables written to `out`
  bool failed = false;       // `out` refused a write
  int error = 0;             // the errno of that failure
  std::string pending = {};  // bound for `out`, not handed on yet

  void put(std::FILE* stream, std::string_view utf8) {
    if (failed) return;
    const std::string_view text = locale != nullptr ? locale->convert(utf8) : utf8;
    if (stream == out) {
      pending.append(text);
      if (pending.size() >= kOutputPiece) drain();
      return;
    }
    // What came before goes first, all the way out: where both streams are one pipe,
    // a buffered standard output would put this line ahead of the tables before it.
    drain();
    flush_out();
    (void)put_stream_text(stream, text);
  }
  void flush_out() {
    errno = 0;
    if (!failed && (std::fflush(out) != 0 || std::ferror(out))) {
      failed = true;
      error = errno;
    }
  }
  void drain() {
    if (failed || pending.empty()) return;
    if (!put_stream_text(out, pending)) {
      failed = true;
      error = errno;
    }
    pending.clear();
  }

  void begin() {
    if (format == ListingFormat::kJson) put(out, json_listing_begin());
  }
  void table(const RenderedTable& t) {
    if (format == ListingFormat::kJson) {
      put(out, json_listing_separator(written++));
      put(out, t.text);
    } else if (format == ListingFormat::kCheck) {
      put(out, t.text);
    } else if (!t.ok) {
      put(err, t.text);
    } else {
      if (written++ > 0) put(out, "\n");
      put(out, t.text);
    }
  }
  void end() {
    if (format == ListingFormat::kJson) put(out, json_listing_end(written));
  }
  // Flushes `out`: false when any write to it failed.
  bool finish() {
    drain();
    flush_out();
    return !failed;
  }
};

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
  const ListingFormat format = mode.format;
  FolderIndexes folders;
  const std::vector<ListingItem> items = gather_tables(paths, folders);
  BatchRenderer renderer(mode, listing_threads(items.size(), mode.deep), folders);
  LocaleText locale(charset);
  Writer writer{format, out, err, format == ListingFormat::kJson ? nullptr : &locale};
  bool all_read = true;
  bool all_sound = true;
  // Only a second path can name a table again ("a" and "$PWD/a", "a/self" linking to
  // "a"): the file's device and inode say so, and the first spelling stands.
  SeenFiles seen;
  const bool may_repeat = paths.size() > 1;
  writer.begin();
  renderer.render(items, [&](const RenderedTable& t) {
    if (may_repeat && t.id && !seen.insert(*t.id).second) return true;
    all_read = all_read && t.ok;
    all_sound = all_sound && t.sound;
    writer.table(t);
    return !writer.failed;
  });
  writer.end();
  if (!writer.finish()) {
    report_write_failure(err, writer.error);
    return 1;
  }
  std::fflush(err);
  if (format == ListingFormat::kCheck) return all_sound ? 0 : 1;
  return all_read ? 0 : 1;
}

}  // namespace tabscope
