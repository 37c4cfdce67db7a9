#include "screen/display_name.h"

#include <cstdint>
#include <optional>

#include "base/cp437.h"

namespace tabscope {

namespace {

constexpr char kUnknown = '?';

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// The UTF-8 character at the start of `s`, or nothing when its first byte does not begin
// a valid, shortest-form sequence of a scalar value.
std::optional<Decoded> decode_utf8(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Decoded{cp, length};
}

char shown_byte(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return kUnknown;
  const std::optional<uint8_t> b = unicode_to_cp437(cp);
  return b ? static_cast<char>(*b) : kUnknown;
}

// One code page 437 byte per character of `name`.
std::string to_cp437(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const std::optional<Decoded> d = decode_utf8(name);
    out.push_back(d ? shown_byte(d->code_point) : kUnknown);
    name.remove_prefix(d ? d->length : 1);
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
  const std::size_t dot = shown.rfind('.');
  const std::string tail = "~" + (dot == std::string::npos ? "" : shown.substr(dot));
  if (tail.size() < cells) return shown.substr(0, cells - tail.size()) + tail;
  return shown.substr(0, cells - 1) + "~";
}

}  // namespace tabscope
