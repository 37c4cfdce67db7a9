// DOS pattern matching with the pattern and the name both from the input (split at
// the first NUL byte).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dos_pattern.h"
#include "base/text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view pattern = input.substr(0, nul);
  const std::string_view name = nul == std::string_view::npos ? "" : input.substr(nul + 1);

  const bool m = tabscope::matches_dos_pattern(pattern, name);
  FUZZ_CHECK(m == tabscope::matches_dos_pattern(tabscope::ascii_upper(pattern),
                                                tabscope::ascii_upper(name)));
  // A name without wildcards always matches itself, and "*.*" matches every name that
  // has a dot.
  if (name.find_first_of("*?") == std::string_view::npos) {
    FUZZ_CHECK(tabscope::matches_dos_pattern(name, name));
  }
  if (name.find('.') != std::string_view::npos) {
    FUZZ_CHECK(tabscope::matches_dos_pattern("*.*", name));
  }
  return 0;
}
