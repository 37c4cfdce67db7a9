#include "listing/listing.h"

#include <cerrno>
#include <string_view>

#include "listing/gather.h"
#include "listing/listing_batch.h"
#include "listing/listing_json.h"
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
  std::size_t written = 0;   // tables written to `out`
  bool failed = false;       // `out` refused a write
  int error = 0;             // the errno of that failure
  std::string pending = {};  // bound for `out`, not handed on yet

  void put(std::FILE* stream, std::string_view text) {
    if (failed) return;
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

}  // namespace

int run_listing(ListingMode mode, const std::vector<std::string>& paths, std::FILE* out,
                std::FILE* err) {
  const ListingFormat format = mode.format;
  FolderIndexes folders;
  const std::vector<ListingItem> items = gather_tables(paths, folders);
  BatchRenderer renderer(mode, listing_threads(items.size(), mode.deep), folders);
  Writer writer{format, out, err};
  bool all_read = true;
  bool all_sound = true;
  writer.begin();
  renderer.render(items, [&](const RenderedTable& t) {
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
