#include "records/table_check.h"

#include <memory>

#include "base/posix_file.h"
#include "dbf/memo_reader.h"
#include "dbf/record_decoder.h"
#include "dbf/record_stream.h"
#include "dbf/table_open.h"
#include "records/record_check.h"

namespace tabscope {
namespace {

TableCheck failed(Status status, const std::string& path) {
  TableCheck t;
  t.reason = failure_words(status.dos_code(), path);
  t.status = std::move(status);
  return t;
}

// The memo file, when there is one to read, and its reader.
struct OpenMemo {
  OpenedFile file;
  std::unique_ptr<FileBytes> bytes;
  std::unique_ptr<MemoReader> reader;
};

OpenMemo open_memo(const std::optional<std::string>& path, Dialect dialect) {
  OpenMemo memo;
  if (!path) return memo;
  memo.file = open_regular_file(*path);
  if (!memo.file.status.is_ok()) return memo;
  memo.bytes =
      std::make_unique<FileBytes>(memo.file.fd.get(), static_cast<uint64_t>(memo.file.st.st_size));
  memo.reader = std::make_unique<MemoReader>(*memo.bytes, dialect, *path);
  return memo;
}

}  // namespace

TableCheck check_table(const std::string& path, const TableHeader& header,
                       const TableEncoding& encoding, const std::optional<std::string>& memo_path) {
  const OpenedFile file = open_regular_file(path);
  if (!file.status.is_ok()) return failed(file.status, path);
  const OpenMemo memo = open_memo(memo_path, header.dialect);
  RecordDecoder decoder(header, encoding.name, memo.reader.get());
  decoder.keep_text_as_stored();
  RecordChecker checker(header, decoder, tally_encoding(encoding));
  const std::size_t stride = header.record_length;
  RecordStream stream(file.fd.get(), static_cast<uint64_t>(file.st.st_size), header.header_length,
                      stride, header.record_count);
  for (std::span<const uint8_t> block = stream.next(); !block.empty(); block = stream.next()) {
    checker.check(block, stride);
  }
  if (stream.error() != 0) return failed(Status::dos_from_errno(stream.error(), path), path);
  return {Status::ok(), "", checker.finish()};
}

}  // namespace tabscope
