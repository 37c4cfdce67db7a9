// What this process has read through system calls, as the kernel counts it, so that a
// test can show how many read calls and bytes an operation took.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace tabscope::test {

// The read bytes and calls so far (rchar and syscr of /proc/self/io). Taking the count
// itself costs one read of `own` bytes, which the kernel counts only after it.
struct ReadCount {
  uint64_t bytes = 0;
  uint64_t calls = 0;
  uint64_t own = 0;
};

// The count now, or nullopt where the kernel keeps none.
std::optional<ReadCount> reads_so_far();

// Bytes and read calls between two counts, less the taking of the first count.
std::pair<uint64_t, uint64_t> read_between(const ReadCount& before, const ReadCount& after);

}  // namespace tabscope::test
