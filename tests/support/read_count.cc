/*
 * Samples the kernel's read counters for this process and subtracts two samples, correcting for
 * the cost of sampling.
 */
#include "support/read_count.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/posix_file.h"

namespace tabscope::test {

std::optional<ReadCount> reads_so_far() {
  UniqueFd fd(::open("/proc/self/io", O_RDONLY | O_CLOEXEC));
  char text[1024];
  const ssize_t n = fd.valid() ? ::read(fd.get(), text, sizeof text - 1) : -1;
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  unsigned long long rchar = 0, wchar = 0, syscr = 0;
  if (std::sscanf(text, "rchar: %llu wchar: %llu syscr: %llu", &rchar, &wchar, &syscr) != 3) {
    return std::nullopt;
  }
  return ReadCount{rchar, syscr, static_cast<uint64_t>(n)};
}

std::pair<uint64_t, uint64_t> read_between(const ReadCount& before, const ReadCount& after) {
  // The first sample's own read shows up only in `after`, hence `own` and the 1; the second
  // sample's read is in neither.
  return {after.bytes - before.bytes - before.own, after.calls - before.calls - 1};
}

}  // namespace tabscope::test
