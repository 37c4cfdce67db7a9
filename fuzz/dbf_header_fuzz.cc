// Header decoding of arbitrary bytes: a structure or a refusal, never a read outside
// the bytes given (the copy below lets ASan see the exact end).
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "dbf/dbase3_rule.h"
#include "dbf/table_header.h"
#include "fuzz_check.h"

namespace {

bool valid_type(char type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M';
}

// The first 8 bytes choose the file size the decoder is told, so that a header length
// past the end of the file is tried as well as bytes shorter than the file.
uint64_t claimed_size(const uint8_t* data, std::size_t size, std::size_t body) {
  if (size < 8) return body;
  uint64_t v = 0;
  std::memcpy(&v, data, 8);
  return (v & 1) ? body : v >> 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::size_t skip = size < 8 ? 0 : 8;
  const std::size_t body = size - skip;
  const auto bytes = std::make_unique<uint8_t[]>(body);
  if (body > 0) std::memcpy(bytes.get(), data + skip, body);
  const std::span<const uint8_t> span(bytes.get(), body);
  const uint64_t file_size = claimed_size(data, size, body);

  const tabscope::Result<tabscope::TableHeader> d = tabscope::decode_table_header(span, file_size);
  const std::size_t header_size = tabscope::table_header_size(span, file_size);
  if (!d.is_ok()) return 0;
  FUZZ_CHECK(header_size > tabscope::kDbfPrefixSize);
  FUZZ_CHECK(header_size <= body && header_size <= file_size);
  const tabscope::TableHeader& h = *d;
  FUZZ_CHECK(h.header_length == header_size);
  FUZZ_CHECK(h.fields.size() <= (header_size - tabscope::kDbfPrefixSize) / 32);
  const tabscope::Status rule = tabscope::dbase3_status(h);
  if (!rule.is_ok()) return 0;
  FUZZ_CHECK((span[0] & 0x7F) == 0x03);
  for (const tabscope::TableField& f : h.fields) {
    const std::string name = tabscope::dbase3_name(f);
    FUZZ_CHECK(valid_type(f.type));
    FUZZ_CHECK(name.size() <= 10);
    FUZZ_CHECK(name.find('\0') == std::string::npos);
    for (const char c : name) FUZZ_CHECK(c < 'a' || c > 'z');
    FUZZ_CHECK(f.size >= 0 && f.size <= 0xFFFF);
  }
  return 0;
}
