// Where the listing for scripts goes: the tables on standard output, handed on in large
// pieces, and the lines of failures on the error stream, each after what came before it;
// the text forms in the character set of the user's locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "listing/locale_text.h"

namespace tabscope {

class ListingOutput {
 public:
  // Writes to `out` and `err` (neither owned), converting through `locale` (not owned)
  // when given; JSON passes none.
  ListingOutput(std::FILE* out, std::FILE* err, LocaleText* locale)
      : out_(out), err_(err), locale_(locale) {}

  // `utf8` bound for standard output; nothing once a write to it failed.
  void out(std::string_view utf8);
  // `utf8` on the error stream, after all that came before it on standard output: where
  // both streams are one pipe, a buffered output would put it ahead of the tables
  // before it.
  void err(std::string_view utf8);
  // Hands on and flushes what is bound for standard output: false when any write to it
  // failed.
  bool finish();

  bool failed() const { return failed_; }
  // The errno of the failed write (0: the stream said no more).
  int error() const { return error_; }

 private:
  void drain();
  void flush_out();

  std::FILE* out_;
  std::FILE* err_;
  LocaleText* locale_;
  bool failed_ = false;
  int error_ = 0;
  std::string pending_;
};

}  // namespace tabscope
