// Key decoding on any bytes a terminal could send: the keys do not depend on how the
// bytes are split into reads (within the escape delay), every code is one a key can
// have, and once the delay is over nothing is held back.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "runtime/keys.h"
#include "tty/key_input.h"

namespace {

using tabscope::KeyInput;

// Keys of an xterm entry, its mouse start, the linux console's F1, DEL for Backspace.
std::vector<tabscope::NamedSequence> table() {
  return {{"\x1bOA", tabscope::kKeyUp},      {"\x1bOB", tabscope::kKeyDown},
          {"\x1b[5~", tabscope::kKeyPageUp}, {"\x1b[[A", tabscope::kKeyFunction + 1},
          {"\x7f", tabscope::kKeyBackspace}, {"\x1b[<", tabscope::kKeyOther},
          {"\x1bOM", tabscope::kKeyEnter}};
}

// The keys of `bytes` read `step` bytes at a time, all within the escape delay, and
// then once it is over.
std::vector<int> keys(std::string_view bytes, std::size_t step, bool utf8) {
  KeyInput input(table(), utf8);
  const auto now = KeyInput::Clock::now();
  std::vector<int> out;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    input.feed(bytes.substr(at, step), now);
    while (const auto key = input.next(now)) out.push_back(*key);
  }
  const auto later = now + KeyInput::kEscapeDelay;
  while (const auto key = input.next(later)) out.push_back(*key);
  FUZZ_CHECK(!input.deadline().has_value());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 0x80) != 0;
  const std::size_t step = 1 + (data[0] & 0x0F);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<int> whole = keys(bytes, bytes.size() + 1, utf8);
  FUZZ_CHECK(whole.size() <= bytes.size());
  for (const int code : whole) FUZZ_CHECK(code >= 0 && code <= tabscope::kKeyOther);
  FUZZ_CHECK(keys(bytes, step, utf8) == whole);
  return 0;
}
