// Code page 437: the Unicode glyph of every byte of the PC character set, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabscope {

// The glyph of a byte: 0x00 as a blank, 0x01 as U+263A ... 0x7F as U+2302, 0xC9 as U+2554.
char32_t cp437_to_unicode(uint8_t byte);
// The byte whose glyph is `code_point`, if there is one (0x20 for a blank).
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);
// Code page 437 text as UTF-8: each byte becomes its glyph.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace tabscope
