#include "screen/display_name.h"

#include <cstdint>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tabscope {

namespace {

constexpr char kUnknown = '?';

char shown_byte(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return kUnknown;
  const std::optional<uint8_t> b = unicode_to_cp437(cp);
  return b ? static_cast<char>(*b) : kUnknown;
}

// One code page 437 byte per character of `name`, and one '?' per byte of it that is
// part of no character.
std::string to_cp437(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const Utf8Decode d = decode_utf8(name);
    const bool whole = d.kind == Utf8Decode::kChar;
    out.push_back(whole ? shown_byte(d.code_point) : kUnknown);
    name.remove_prefix(whole ? d.length : 1);
  }
  return out;
}

}  // namespace

std::string display_name(std::string_view name, int room) {
  if (room <= 0) return "";
  const std::string shown = to_cp437(name);
  const auto cells = static_cast<std::size_t>(room);
  if (shown.size() <= cells) return shown;
  // A dot is one byte in UTF-8 and in code page 437, so the last one is the same in both.
  const NameParts parts = split_extension(shown);
  const std::string tail =
      "~" + (parts.has_dot ? "." + std::string(parts.extension) : std::string());
  if (tail.size() < cells) return shown.substr(0, cells - tail.size()) + tail;
  return shown.substr(0, cells - 1) + "~";
}

}  // namespace tabscope
