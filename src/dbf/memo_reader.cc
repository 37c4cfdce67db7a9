#include "dbf/memo_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/number_text.h"
#include "base/posix_file.h"
#include "dbf/dbf_format.h"
#include "dbf/memo_header.h"

namespace tabscope {
namespace {

// A dBASE IV block begins with this mark and a 32-bit length that counts the 8 bytes of
// the block header too; a FoxPro block with a big-endian type and length.
constexpr std::array<uint8_t, 4> kDbase4Mark = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::size_t kBlockHeader = 8;
constexpr uint32_t kFoxProText = 1;
// A dBASE III memo is read a block first (most memos fit in one), then in pieces of
// this size until its 1Ah.
constexpr std::size_t kDbase3Piece = 4096;
// The memo file is read this much at a time, so that memos one after another, as most
// tables keep them, cost one read for many.
constexpr std::size_t kWindowBytes = std::size_t{1} << 16;

std::string bytes_words(uint64_t size) {
  return counted(size, "byte", "bytes");
}

}  // namespace

ssize_t FileBytes::read(uint64_t at, std::span<uint8_t> buffer) const {
  return read_at(fd_, at, buffer);
}

ssize_t SpanBytes::read(uint64_t at, std::span<uint8_t> buffer) const {
  if (at >= bytes_.size()) return 0;
  const std::size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - at);
  std::memcpy(buffer.data(), bytes_.data() + at, count);
  return static_cast<ssize_t>(count);
}

MemoReader::MemoReader(const ByteSource& source, Dialect dialect, std::string name)
    : source_(source), dialect_(dialect), name_(std::move(name)) {
  std::array<uint8_t, kMemoHeaderBytes> head{};
  const ssize_t got = source_.read(0, head);
  if (got > 0) {
    const auto header = decode_memo_header({head.data(), static_cast<std::size_t>(got)}, dialect);
    if (header && header->block_size > 0) block_size_ = header->block_size;
  }
  if (dialect_ != Dialect::kDbase4 && dialect_ != Dialect::kDbase7 &&
      dialect_ != Dialect::kFoxPro && dialect_ != Dialect::kVisualFoxPro) {
    block_size_ = kDbtBlockSize;
  }
}

ssize_t MemoReader::cached_read(uint64_t at, std::span<uint8_t> buffer) {
  if (buffer.size() >= kWindowBytes) return source_.read(at, buffer);
  // Inside: all of the read lies in the window, or all the file holds of it, when the
  // window reaches the file's end (a dBASE III memo near the end is read past it).
  const uint64_t end = std::min<uint64_t>(at + buffer.size(), source_.size());
  const bool inside =
      at >= window_at_ && at <= window_at_ + window_.size() && end <= window_at_ + window_.size();
  if (!inside) {
    window_.resize(kWindowBytes);
    const ssize_t got = source_.read(at, window_);
    if (got < 0) {
      window_.clear();
      return got;
    }
    window_.resize(static_cast<std::size_t>(got));
    window_at_ = at;
  }
  const std::size_t from = static_cast<std::size_t>(at - window_at_);
  const std::size_t count = std::min(buffer.size(), window_.size() - from);
  std::memcpy(buffer.data(), window_.data() + from, count);
  return static_cast<ssize_t>(count);
}

void MemoReader::fail(std::string_view code, std::string problem) {
  result_.code = code;
  result_.problem = std::move(problem);
  result_.bytes = {};
}

// Reads `count` bytes at `at` into the buffer; false (and the problem said) when the file
// holds fewer or the read fails.
bool MemoReader::read_exact(uint64_t at, std::size_t count) {
  buffer_.resize(count);
  const ssize_t got = cached_read(at, buffer_);
  if (got < 0) {
    fail(kProblemMemoBlock, "the memo file " + name_ + " cannot be read at byte " +
                                std::to_string(at) + ": " + std::strerror(errno));
    return false;
  }
  if (static_cast<std::size_t>(got) < count) {
    buffer_.resize(static_cast<std::size_t>(got));
    return false;
  }
  return true;
}

const MemoRead& MemoReader::read(uint64_t block) {
  result_ = MemoRead{};
  const uint64_t at = block * block_size_;
  if (block > source_.size() / block_size_ || at >= source_.size()) {
    fail(kProblemMemoPointer, "memo block " + std::to_string(block) + " lies past the end of " +
                                  name_ + " (" + bytes_words(source_.size()) + ")");
    return result_;
  }
  if (dialect_ == Dialect::kFoxPro || dialect_ == Dialect::kVisualFoxPro) {
    read_foxpro(at);
  } else if (dialect_ == Dialect::kDbase4 || dialect_ == Dialect::kDbase7) {
    read_dbase4(at);
  } else {
    read_dbase3(at);
  }
  return result_;
}

void MemoReader::read_dbase3(uint64_t at) {
  std::size_t held = 0;
  for (;;) {
    buffer_.resize(held + (held == 0 ? kDbtBlockSize : kDbase3Piece));
    const ssize_t got = cached_read(at + held, std::span(buffer_).subspan(held));
    if (got < 0) {
      fail(kProblemMemoBlock, "the memo file " + name_ + " cannot be read at byte " +
                                  std::to_string(at + held) + ": " + std::strerror(errno));
      return;
    }
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(held);
    const auto end = begin + got;
    const auto mark = std::find(begin, end, kDbtMemoEnd);
    if (mark != end) {
      result_.bytes = std::span(buffer_).first(static_cast<std::size_t>(mark - buffer_.begin()));
      return;
    }
    held += static_cast<std::size_t>(got);
    if (got == 0 || at + held >= source_.size()) break;
  }
  fail(kProblemMemoBlock, "the memo at block " + std::to_string(at / block_size_) + " of " + name_ +
                              " has no 1Ah before the end of the file (" +
                              bytes_words(source_.size()) + ")");
}

void MemoReader::read_dbase4(uint64_t at) {
  const uint64_t block = at / block_size_;
  if (!read_exact(at, kBlockHeader) ||
      !std::equal(kDbase4Mark.begin(), kDbase4Mark.end(), buffer_.begin())) {
    if (result_.code.empty()) {
      fail(kProblemMemoBlock, "memo block " + std::to_string(block) + " of " + name_ +
                                  " does not begin with FFh FFh 08h 00h");
    }
    return;
  }
  const uint32_t length = get_le32(buffer_, 4);
  if (length < kBlockHeader || at + length > source_.size()) {
    fail(kProblemMemoBlock, "the memo at block " + std::to_string(block) + " of " + name_ + " is " +
                                bytes_words(length) + " long, past the end of the file (" +
                                bytes_words(source_.size()) + ")");
    return;
  }
  if (!read_exact(at + kBlockHeader, length - kBlockHeader)) {
    if (result_.code.empty()) fail(kProblemMemoBlock, name_ + " shrank while it was read");
    return;
  }
  result_.bytes = buffer_;
}

void MemoReader::read_foxpro(uint64_t at) {
  const uint64_t block = at / block_size_;
  if (!read_exact(at, kBlockHeader)) {
    if (result_.code.empty()) {
      fail(kProblemMemoBlock, "memo block " + std::to_string(block) + " of " + name_ +
                                  " ends before its 8-byte header");
    }
    return;
  }
  const uint32_t type = get_be32(buffer_, 0);
  const uint32_t length = get_be32(buffer_, 4);
  if (at + kBlockHeader + length > source_.size()) {
    fail(kProblemMemoBlock, "the memo at block " + std::to_string(block) + " of " + name_ + " is " +
                                bytes_words(length) + " long, past the end of the file (" +
                                bytes_words(source_.size()) + ")");
    return;
  }
  if (!read_exact(at + kBlockHeader, length)) {
    if (result_.code.empty()) fail(kProblemMemoBlock, name_ + " shrank while it was read");
    return;
  }
  result_.binary = type != kFoxProText;
  result_.bytes = buffer_;
}

}  // namespace tabscope
