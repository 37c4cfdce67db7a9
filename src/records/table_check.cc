/*
 * Reads a table's records block by block through a checker and returns its tally, or an error
 * status when the table cannot be opened or read. The decoder borrows the memo reader and the
 * checker works on the decoder, so all are set up before the first block. A memo file that fails
 * to open does not stop the check: the decoder then gets a null reader.
 */
#include "records/table_check.h"

#include <memory>

#include "base/posix_file.h"
#include "dbf/memo_reader.h"
#include "dbf/record_decoder.h"
#include "dbf/record_stream.h"
#include "records/record_check.h"

namespace tabscope {
namespace {

// The memo file, when there is one to read, and its reader.
struct OpenMemo {
  // Members are destroyed in reverse order, so the reader goes before the bytes it reads, and
  // those before the open file.
  Result<OpenFile> file = Status::dos(kDosFileNotFound, "");
  std::unique_ptr<FileBytes> bytes;
  std::unique_ptr<MemoReader> reader;
};

OpenMemo open_memo(const std::optional<std::string>& path, Dialect dialect) {
  OpenMemo memo;
  if (!path) return memo;
  memo.file = open_regular_file(*path);
  if (!memo.file.is_ok()) return memo;
  memo.bytes = std::make_unique<FileBytes>(memo.file->fd.get(), memo.file->size());
  memo.reader = std::make_unique<MemoReader>(*memo.bytes, dialect, *path);
  return memo;
}

}  // namespace

Result<RecordCheck> check_table(const std::string& path, const TableHeader& header,
                                const TableEncoding& encoding,
                                const std::optional<std::string>& memo_path) {
  const Result<OpenFile> file = open_regular_file(path);
  if (!file.is_ok()) return file.status();
  const OpenMemo memo = open_memo(memo_path, header.dialect);
  RecordDecoder decoder(header, encoding.name, memo.reader.get());
  decoder.keep_text_as_stored();
  RecordChecker checker(header, decoder, tally_encoding(encoding));
  const std::size_t stride = std::max<std::size_t>(header.record_stride, 1);
  RecordStream stream(file->fd.get(), file->size(), header.header_length, stride,
                      header.record_count);
  for (std::span<const uint8_t> block = stream.next(); !block.empty(); block = stream.next()) {
    checker.check(block, stride);
  }
  // The loop also ends when a read fails, so a partial tally must be dropped here.
  if (stream.error() != 0) return Status::dos_from_errno(stream.error(), path);
  return checker.finish();
}

}  // namespace tabscope
