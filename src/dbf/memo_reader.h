// Reading one memo at a time from a table's memo file: a block number in, the memo's
// bytes (and whether the file marks them binary) or the problem that keeps them out.
// dBASE III .DBT (512-byte blocks, each memo up to its first 1Ah), dBASE IV and 7 .DBT
// (a block header of FFh FFh 08h 00h and a length that counts those 8 bytes, in the
// block size the file's header stores) and FoxPro .FPT (a big-endian type and length;
// type 1 text, 0 and 2 binary). The bytes come from a ByteSource, so the same reader
// serves a file and bytes in memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/record_problem.h"
#include "dbf/table_header.h"

namespace tabscope {

// Where a reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Reads up to buffer.size() bytes at `at` (fewer at the end); the count, or -1 with
  // errno set.
  virtual ssize_t read(uint64_t at, std::span<uint8_t> buffer) const = 0;
};

// The bytes of an open file of `size` bytes; the descriptor is not owned.
class FileBytes final : public ByteSource {
 public:
  FileBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t size() const override { return size_; }
  ssize_t read(uint64_t at, std::span<uint8_t> buffer) const override;

 private:
  int fd_;
  uint64_t size_;
};

// Bytes in memory; the view is not owned.
class SpanBytes final : public ByteSource {
 public:
  explicit SpanBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  ssize_t read(uint64_t at, std::span<uint8_t> buffer) const override;

 private:
  std::span<const uint8_t> bytes_;
};

struct MemoRead {
  // "" when the memo was read; else kProblemMemoPointer (the block lies past the file's
  // end) or kProblemMemoBlock (the block holds no memo: a broken block header, a length
  // past the file's end, no 1Ah before it, or a failed read), with `problem` saying so
  // with the figures ("memo block 90 lies past the end of ROADS.DBT (1024 bytes)").
  std::string_view code;
  std::string problem;
  bool binary = false;             // a FoxPro memo of type 0 or 2
  std::span<const uint8_t> bytes;  // the memo as stored, nothing stripped
};

class MemoReader {
 public:
  // Reads the memo file of a table of `dialect` from `source` (not owned; it must
  // outlive the reader), known by `name` in the problems. Its header (the first 512
  // bytes) is read here; a file too short for one is read in blocks of 512 bytes.
  MemoReader(const ByteSource& source, Dialect dialect, std::string name);

  uint32_t block_size() const { return block_size_; }
  const std::string& name() const { return name_; }

  // The memo at block `block` (not 0). The result, and the bytes it views, stay valid
  // until the next read.
  const MemoRead& read(uint64_t block);

 private:
  void read_dbase3(uint64_t at);
  void read_dbase4(uint64_t at);
  void read_foxpro(uint64_t at);
  bool read_exact(uint64_t at, std::size_t count);
  // Reads as the source does, through a window of the file kept from the last read.
  ssize_t cached_read(uint64_t at, std::span<uint8_t> buffer);
  void fail(std::string_view code, std::string problem);

  const ByteSource& source_;
  Dialect dialect_;
  std::string name_;
  uint32_t block_size_ = 512;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> window_;  // the file's bytes from window_at_
  uint64_t window_at_ = 0;
  MemoRead result_;
};

}  // namespace tabscope
