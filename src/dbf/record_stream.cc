#include "dbf/record_stream.h"

#include <algorithm>
#include <cerrno>

#include "base/posix_file.h"

namespace tabscope {
namespace {

// About this much is read at a time: large enough that the reads cost nothing beside the
// decoding, small enough to stay in the caches.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

RecordStream::RecordStream(int fd, uint64_t file_size, uint64_t first, std::size_t stride,
                           uint64_t count)
    : fd_(fd),
      file_size_(file_size),
      at_(first),
      stride_(std::max<std::size_t>(stride, 1)),
      left_(count) {
  const std::size_t per_block = std::max<std::size_t>(1, kBlockBytes / stride_);
  buffer_.resize(stride_ * static_cast<std::size_t>(std::min<uint64_t>(per_block, count)));
}

std::span<const uint8_t> RecordStream::next() {
  if (left_ == 0 || short_ || error_ != 0) return {};
  const uint64_t in_file = at_ >= file_size_ ? 0 : (file_size_ - at_) / stride_;
  const uint64_t wanted = std::min<uint64_t>({left_, buffer_.size() / stride_, in_file});
  if (wanted == 0) {
    short_ = true;
    return {};
  }
  const std::span<uint8_t> room(buffer_.data(), static_cast<std::size_t>(wanted) * stride_);
  const ssize_t got = read_at(fd_, at_, room);
  if (got < 0) {
    error_ = errno == 0 ? EIO : errno;
    return {};
  }
  const uint64_t whole = static_cast<uint64_t>(got) / stride_;
  if (whole < wanted) short_ = true;  // the file shrank since it was opened
  at_ += whole * stride_;
  left_ -= whole;
  read_ += whole;
  if (whole == 0) return {};
  return room.first(static_cast<std::size_t>(whole) * stride_);
}

}  // namespace tabscope
