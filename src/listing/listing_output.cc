#include "listing/listing_output.h"

#include <cerrno>

#include "base/stream_text.h"

namespace tabscope {
namespace {

// What is bound for the output is handed on in pieces of this size: most of the writes
// of a long listing are saved.
constexpr std::size_t kOutputPiece = 1 << 16;

}  // namespace

void ListingOutput::out(std::string_view utf8) {
  if (failed_) return;
  pending_.append(locale_ != nullptr ? locale_->convert(utf8) : utf8);
  if (pending_.size() >= kOutputPiece) drain();
}

void ListingOutput::err(std::string_view utf8) {
  if (failed_) return;
  const std::string_view text = locale_ != nullptr ? locale_->convert(utf8) : utf8;
  drain();
  flush_out();
  (void)put_stream_text(err_, text);
}

bool ListingOutput::finish() {
  drain();
  flush_out();
  return !failed_;
}

void ListingOutput::drain() {
  if (failed_ || pending_.empty()) return;
  if (!put_stream_text(out_, pending_)) {
    failed_ = true;
    error_ = errno;
  }
  pending_.clear();
}

void ListingOutput::flush_out() {
  errno = 0;
  if (!failed_ && (std::fflush(out_) != 0 || std::ferror(out_))) {
    failed_ = true;
    error_ = errno;
  }
}

}  // namespace tabscope
