#include "dbf/window_bytes.h"

#include <algorithm>
#include <cstring>

#include "base/posix_file.h"

namespace tabscope {
namespace {

constexpr uint64_t kPage = 4096;

}  // namespace

WindowBytes::WindowBytes(int fd, uint64_t size, std::size_t window)
    : fd_(fd), size_(size), window_(std::max<std::size_t>(window, 2)) {}

ssize_t WindowBytes::read(uint64_t at, std::span<uint8_t> buffer) const {
  if (buffer.size() > window_.size() / 2) return read_at(fd_, at, buffer);
  // What the file holds of the read lies in the window (a read past its end is short).
  const uint64_t end = std::min<uint64_t>(at + buffer.size(), size_);
  const bool inside = held_ > 0 && at >= start_ && end <= start_ + held_;
  if (!inside) {
    // Aligned down to a page, so that the window's reads fall on the file's own pages
    // (a window too small for that is not aligned).
    const uint64_t page = window_.size() >= 2 * kPage ? kPage : 1;
    const uint64_t from = at - at % page;
    const ssize_t got = read_at(fd_, from, window_);
    if (got < 0) {
      held_ = 0;
      return got;
    }
    start_ = from;
    held_ = static_cast<std::size_t>(got);
  }
  if (at >= start_ + held_) return 0;
  const std::size_t count = std::min<uint64_t>(buffer.size(), start_ + held_ - at);
  std::memcpy(buffer.data(), window_.data() + (at - start_), count);
  return static_cast<ssize_t>(count);
}

}  // namespace tabscope
