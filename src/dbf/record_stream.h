// Reading a table's records from its file in large blocks: whole records at a time, as
// many as the header counts and never more than the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tabscope {

class RecordStream {
 public:
  // The records of the open file `fd` (not owned) of `file_size` bytes: `count` records
  // of `stride` bytes (at least 1) from byte `first`.
  RecordStream(int fd, uint64_t file_size, uint64_t first, std::size_t stride, uint64_t count);

  // The next block of whole records (a multiple of the stride), or an empty span at the
  // end: after the counted records, at the end of the file, or after a failed read. The
  // view stays valid until the next call.
  std::span<const uint8_t> next();

  // The records handed out so far.
  uint64_t records_read() const { return read_; }
  // After the end: whether the file ended before the counted records (then
  // records_read() is what it holds), and the errno of a failed read (0: none).
  bool short_file() const { return short_; }
  int error() const { return error_; }

 private:
  int fd_;
  uint64_t file_size_;
  uint64_t at_;
  std::size_t stride_;
  uint64_t left_;
  uint64_t read_ = 0;
  bool short_ = false;
  int error_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace tabscope
