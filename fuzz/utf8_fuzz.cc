// The strict UTF-8 decoder on any bytes: the byte-at-a-time reader of typed keys finds
// exactly the characters that a scan of the whole text finds (one decoder, one verdict),
// and every character found is a scalar value whose encoding is the bytes it came from.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::u32string scanned;
  for (std::string_view rest = text; !rest.empty();) {
    const tabscope::Utf8Decode d = tabscope::decode_utf8(rest);
    if (d.kind == tabscope::Utf8Decode::kIncomplete) break;
    FUZZ_CHECK(d.length >= 1 && d.length <= 4 && d.length <= rest.size());
    if (d.kind == tabscope::Utf8Decode::kChar) {
      FUZZ_CHECK(d.code_point <= 0x10FFFF);
      FUZZ_CHECK(d.code_point < 0xD800 || d.code_point > 0xDFFF);
      FUZZ_CHECK(tabscope::utf8_encode(d.code_point) == rest.substr(0, d.length));
      scanned.push_back(d.code_point);
    }
    rest.remove_prefix(d.length);
  }

  tabscope::Utf8Reader reader;
  std::u32string read;
  for (const char c : text) {
    if (const auto ch = reader.feed(static_cast<uint8_t>(c))) read.push_back(*ch);
  }
  FUZZ_CHECK(read == scanned);
  return 0;
}
