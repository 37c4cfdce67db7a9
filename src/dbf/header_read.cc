#include "dbf/header_read.h"

#include <algorithm>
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
  // `prefix` bytes at the start, then room for `length` in all, keeping the first `kept`.
  std::span<uint8_t> start(std::size_t prefix) { return {small_.data(), prefix}; }
  std::span<uint8_t> grow(std::size_t length, std::size_t kept) {
    if (length <= small_.size()) return {small_.data(), length};
    large_.assign(small_.begin(), small_.begin() + static_cast<std::ptrdiff_t>(kept));
    large_.resize(length);
    return large_;
  }

 private:
  std::array<uint8_t, kHeaderBlock> small_;
  std::vector<uint8_t> large_;
};

}  // namespace

Result<TableHeader> read_table_header(int fd, uint64_t size, const std::string& name,
                                      HeaderRead how) {
  HeaderRoom room;
  const std::size_t first_read =
      how == HeaderRead::kExact ? kDbfPrefixSize
                                : static_cast<std::size_t>(std::min<uint64_t>(kHeaderBlock, size));
  const std::span<uint8_t> start = room.start(std::max(first_read, kDbfPrefixSize));
  const ssize_t got = read_at(fd, 0, start.first(first_read));
  if (got < 0) return Status::dos_from_errno(errno, name);
  const auto have = static_cast<std::size_t>(got);
  // Judged by its prefix alone, as when the prefix is all that is read first.
  const std::span<const uint8_t> prefix = start.first(std::min(have, kDbfPrefixSize));
  const std::size_t length = table_header_size(prefix, size);
  if (length <= prefix.size()) return decode_table_header(prefix, size);
  if (length <= have) return decode_table_header(start.first(length), size);
  const std::span<uint8_t> bytes = room.grow(length, have);
  const ssize_t rest = read_at(fd, have, bytes.subspan(have));
  if (rest < 0) return Status::dos_from_errno(errno, name);
  return decode_table_header(bytes.first(have + static_cast<std::size_t>(rest)), size);
}

}  // namespace tabscope
