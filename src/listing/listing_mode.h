// What a listing for scripts is asked for: its form, whether records are read too, and
// the code page every table is read in.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tabscope {

enum class ListingFormat { kText, kJson, kCheck };

// What a listing shows: its form, and whether each table's records are read and checked
// too (--deep), or only its header (a form alone stands for that); and the code page
// every table is read in, when one is given (--encoding).
struct ListingMode {
  // NOLINTNEXTLINE(google-explicit-constructor): a form alone is a mode of headers only.
  ListingMode(ListingFormat f, bool d = false, std::optional<std::string> e = std::nullopt)
      : format(f), deep(d), encoding(std::move(e)) {}
  ListingFormat format;
  bool deep;
  std::optional<std::string> encoding;
};

}  // namespace tabscope
