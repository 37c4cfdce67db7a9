// Base64 (RFC 4648, with padding), the form binary bytes take in text output.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tabscope {

// Appends `bytes` to `out` in base64.
void append_base64(std::span<const uint8_t> bytes, std::string& out);

}  // namespace tabscope
