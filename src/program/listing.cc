#include "program/listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "picker/dir_search.h"
#include "program/listing_json.h"
#include "program/listing_text.h"
#include "program/output.h"
#include "program/printable.h"

namespace tabscope {
namespace {

// The picker's mask.
constexpr std::string_view kTableMask = "*.dbf";

struct DirCloser {
  void operator()(DIR* dir) const { (void)::closedir(dir); }
};

// Why the current directory cannot be read, or "" when it can. The search itself says
// nothing of a failure, so it is asked here first.
std::string directory_error() {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir("."));
  if (dir) return "";
  return std::string("cannot read the current directory: ") + std::strerror(errno);
}

// Writes the listing a table at a time in `format`. In the text form a table that
// could not be read gets its line on the error stream instead; the JSON document holds
// every table.
struct Renderer {
  ListingFormat format;
  std::FILE* out;
  std::FILE* err;
  std::size_t shown = 0;  // tables written to `out` so far
  bool failed = false;    // `out` refused a write
  int error = 0;          // the errno of that failure

  void put(std::FILE* stream, std::string_view text) {
    if (failed || put_text(stream, text) || stream != out) return;
    failed = true;
    error = errno;
  }

  void begin() {
    if (format == ListingFormat::kJson) put(out, json_listing_begin());
  }
  void table(const ListedTable& t) {
    if (format == ListingFormat::kJson) {
      put(out, json_listing_table(t, shown++));
      return;
    }
    if (!t.inspection.status.is_ok()) {
      put(err, text_error_line(t));
      return;
    }
    if (shown > 0) put(out, "\n");
    put(out, text_table(t));
    ++shown;
  }
  void end() {
    if (format == ListingFormat::kJson) put(out, json_listing_end(shown));
  }
};

}  // namespace

TableNames gather_tables(const std::vector<std::string>& named) {
  if (!named.empty()) return {named, ""};
  TableNames found;
  found.error = directory_error();
  if (!found.error.empty()) return found;
  DirSearch search;
  for (std::string name = search.getfirst(kTableMask); !name.empty(); name = search.getnext()) {
    found.names.push_back(std::move(name));
  }
  std::sort(found.names.begin(), found.names.end());
  return found;
}

int run_listing(ListingFormat format, const std::vector<std::string>& named, std::FILE* out,
                std::FILE* err) {
  const TableNames tables = gather_tables(named);
  if (!tables.error.empty()) {
    write_all(err, "tabscope: " + tables.error + "\n");
    return 1;
  }
  Renderer render{format, out, err};
  bool all_read = true;
  render.begin();
  for (const std::string& name : tables.names) {
    const ListedTable t{name, inspect_table(name)};
    all_read = all_read && t.inspection.status.is_ok();
    render.table(t);
  }
  render.end();
  errno = 0;
  if (!render.failed && (std::fflush(out) != 0 || std::ferror(out))) {
    render.failed = true;
    render.error = errno;
  }
  if (render.failed) {
    report_write_failure(err, render.error);
    return 1;
  }
  std::fflush(err);
  return all_read ? 0 : 1;
}

}  // namespace tabscope
