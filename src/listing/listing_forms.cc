#include "listing/listing_forms.h"

#include <vector>

#include "listing/listing_json.h"
#include "listing/listing_text.h"

namespace tabscope {
namespace {

// The structure as text: each table's lines, a blank line between tables, and a table
// that could not be read as one line on the error stream.
class TextForm : public ListingForm {
 public:
  std::string render(const ListedTable& t, std::size_t) override {
    return t.survey.status.is_ok() ? text_table(t) : text_error_line(t);
  }
  void table(ListingOutput& output, const RenderedTable& t) override {
    if (!t.ok) return output.err(t.text);
    if (written_++ > 0) output.out("\n");
    output.out(t.text);
  }

 private:
  std::size_t written_ = 0;
};

// Only what is wrong: each table's problems, and its error line when it could not be
// read, all on standard output.
class CheckForm : public ListingForm {
 public:
  std::string render(const ListedTable& t, std::size_t) override {
    return t.survey.status.is_ok() ? check_lines(t) : text_error_line(t);
  }
  void table(ListingOutput& output, const RenderedTable& t) override { output.out(t.text); }
};

// One JSON document, an object a line; each thread keeps a writer of its own.
class JsonForm : public ListingForm {
 public:
  explicit JsonForm(std::size_t threads) : writers_(threads) {}
  std::string render(const ListedTable& t, std::size_t thread) override {
    return writers_[thread].write(t);
  }
  void begin(ListingOutput& output) override { output.out(json_listing_begin()); }
  void table(ListingOutput& output, const RenderedTable& t) override {
    output.out(json_listing_separator(written_++));
    output.out(t.text);
  }
  void end(ListingOutput& output) override { output.out(json_listing_end(written_)); }

 private:
  std::vector<JsonTableWriter> writers_;
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<ListingForm> make_listing_form(ListingFormat format, std::size_t threads) {
  switch (format) {
    case ListingFormat::kJson:
      return std::make_unique<JsonForm>(std::max<std::size_t>(1, threads));
    case ListingFormat::kCheck:
      return std::make_unique<CheckForm>();
    case ListingFormat::kText:
      break;
  }
  return std::make_unique<TextForm>();
}

}  // namespace tabscope
