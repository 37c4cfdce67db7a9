// The bytes of a file read a window at a time: a ByteSource (memo_reader.h) that serves
// the short reads of a memo reader from one large read, so that a table whose memos lie
// near one another (most are written in record order, and many records share a block)
// costs a read per window, not one per memo.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <vector>

#include "dbf/memo_reader.h"

namespace tabscope {

class WindowBytes final : public ByteSource {
 public:
  // The bytes of the open file `fd` (not owned) of `size` bytes, read `window` bytes at a
  // time.
  WindowBytes(int fd, uint64_t size, std::size_t window = kDefaultWindow);

  uint64_t size() const override { return size_; }
  // As ByteSource::read. A read that lies in the window is copied from it; a short one
  // outside it moves the window there first; one longer than half the window is read
  // from the file as it is. The window is kept between reads, so the reader is used by
  // one thread at a time.
  ssize_t read(uint64_t at, std::span<uint8_t> buffer) const override;

  static constexpr std::size_t kDefaultWindow = std::size_t{1} << 16;

 private:
  int fd_;
  uint64_t size_;
  mutable std::vector<uint8_t> window_;
  mutable uint64_t start_ = 0;    // the file offset of window_[0]
  mutable std::size_t held_ = 0;  // the bytes of the window that hold the file's
};

}  // namespace tabscope
