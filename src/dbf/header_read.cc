#include "dbf/header_read.h"

#include <array>
#include <cerrno>
#include <span>
#include <vector>

#include "base/posix_file.h"

namespace tabscope {
namespace {

// Where a header's bytes are read to: on the stack up to the size of most headers, so
// that reading one allocates nothing; a larger one gets a buffer of its own.
class HeaderRoom {
 public:
  // `prefix` bytes at the start, then room for `length` in all, keeping those.
  std::span<uint8_t> start(std::size_t prefix) { return {small_.data(), prefix}; }
  std::span<uint8_t> grow(std::size_t length) {
    if (length <= small_.size()) return {small_.data(), length};
    large_.assign(small_.begin(), small_.begin() + kDbfPrefixSize);
    large_.resize(length);
    return large_;
  }

 private:
  std::array<uint8_t, 4096> small_;
  std::vector<uint8_t> large_;
};

}  // namespace

Result<TableHeader> read_table_header(int fd, uint64_t size, const std::string& name) {
  HeaderRoom room;
  const std::span<uint8_t> prefix = room.start(kDbfPrefixSize);
  const ssize_t got = read_at(fd, 0, prefix);
  if (got < 0) return Status::dos_from_errno(errno, name);
  const std::span<const uint8_t> first = prefix.first(static_cast<std::size_t>(got));
  const std::size_t length = table_header_size(first, size);
  if (length <= first.size()) return decode_table_header(first, size);
  const std::span<uint8_t> bytes = room.grow(length);
  const ssize_t rest = read_at(fd, kDbfPrefixSize, bytes.subspan(kDbfPrefixSize));
  if (rest < 0) return Status::dos_from_errno(errno, name);
  return decode_table_header(bytes.first(kDbfPrefixSize + static_cast<std::size_t>(rest)), size);
}

}  // namespace tabscope
