/*
 * Exports one table as a straight pipeline: RecordStream yields blocks, the decoder takes one
 * record at a time, and the form writer appends its row to the buffer in Streams. Streams keeps
 * output and problem lines apart, writes them in large pieces, and remembers both whether a
 * problem was reported and the first failed write, from which finish makes the exit status. The
 * decoder's values and problems belong to the record decoded last, so report and the form writer
 * run before the next decode.
 */
#include "records/record_export.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/posix_file.h"
#include "dbf/dbf_format.h"
#include "dbf/memo_file.h"
#include "dbf/memo_header.h"
#include "dbf/record_decoder.h"
#include "dbf/record_stream.h"

namespace tabscope {
namespace {

// The output is handed to its stream in pieces of about this size.
constexpr std::size_t kOutputPiece = std::size_t{1} << 20;

// The two streams' texts on their way out: large writes, and the first failure kept.
class Streams {
 public:
  Streams(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  std::string& out() { return out_text_; }
  // A problem line: "TABLE" + `where` + ": " + `text`.
  void problem(const std::string& table, std::string_view where, std::string_view text) {
    problems_ = true;
    err_text_.append(table).append(where).append(": ").append(text) += '\n';
    if (err_text_.size() >= kOutputPiece) drain();
  }
  void maybe_drain() {
    if (out_text_.size() >= kOutputPiece) drain();
  }
  void drain() {
    // After a failed write the output text is still cleared but no longer written, while problem
    // lines go on to the error stream. errno is taken at once, before a later call can change it.
    if (!failed_ && !out_text_.empty() &&
        std::fwrite(out_text_.data(), 1, out_text_.size(), out_) != out_text_.size()) {
      failed_ = true;
      error_ = errno;
    }
    out_text_.clear();
    if (!err_text_.empty()) (void)std::fwrite(err_text_.data(), 1, err_text_.size(), err_);
    err_text_.clear();
  }
  // Everything out and flushed; the exit status.
  int finish() {
    drain();
    // errno is cleared so that a flush that fails without setting it reads as "output error" and
    // not as some earlier call's error.
    errno = 0;
    if (!failed_ && std::fflush(out_) != 0) {
      failed_ = true;
      error_ = errno;
    }
    if (failed_) {
      std::fprintf(err_, "tabscope: cannot write: %s\n",
                   error_ != 0 ? std::strerror(error_) : "output error");
    }
    std::fflush(err_);
    return failed_ || problems_ ? 1 : 0;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::string out_text_;
  std::string err_text_;
  bool problems_ = false;
  bool failed_ = false;
  int error_ = 0;
};

// The memo file of a table with memo fields, opened; or the problem line saying it is
// missing.
struct OpenedMemo {
  // Members are destroyed in reverse order: the reader before the bytes it was built on, and those
  // before the file whose descriptor they were given.
  MemoFile file;
  std::optional<FileBytes> bytes;
  std::optional<MemoReader> reader;
};

void open_memo(const RecordTable& t, OpenedMemo& memo, Streams& streams) {
  if (!has_memo_fields(*t.header)) return;
  memo.file = t.folder != nullptr
                  ? open_memo_file(t.path, memo_extension(t.header->dialect), *t.folder)
                  : open_memo_file(t.path);
  if (!memo.file.status.is_ok()) {
    streams.problem(t.name, "",
                    "the table has memo fields, but its memo file " + memo.file.name +
                        " cannot be opened (" + memo.file.status.text() +
                        "): its memo values are null");
    return;
  }
  memo.bytes.emplace(memo.file.fd.get(), memo.file.size);
  memo.reader.emplace(*memo.bytes, t.header->dialect, memo.file.name);
}

void report(const RecordTable& t, uint64_t number, const RecordDecoder& d, Streams& streams) {
  if (d.problems().empty()) return;
  const std::string record = ": record " + std::to_string(number);
  for (const RecordProblem& p : d.problems()) {
    if (p.column < 0) {
      streams.problem(t.name, record, p.text);
    } else {
      streams.problem(t.name, record + ", " + d.columns()[static_cast<std::size_t>(p.column)].name,
                      p.text);
    }
  }
}

void report_end(const RecordTable& t, const RecordStream& stream, Streams& streams) {
  // The read error is tested first, so a failed read is not also reported as a short file. After
  // 250 records read, the failure names record 251.
  if (stream.error() != 0) {
    streams.problem(t.name, "",
                    "cannot read record " + std::to_string(stream.records_read() + 1) + ": " +
                        std::strerror(stream.error()));
  } else if (stream.short_file()) {
    streams.problem(t.name, "",
                    "the file ends after " + std::to_string(stream.records_read()) +
                        " whole records, but its header counts " +
                        std::to_string(t.header->record_count));
  }
}

}  // namespace

int write_records(const RecordTable& t, const RecordOptions& options, std::FILE* out,
                  std::FILE* err) {
  Result<OpenFile> file = open_regular_file(t.path);
  if (!file.is_ok()) {
    std::fprintf(err, "%s: %s\n", t.name.c_str(), file.status().text().c_str());
    return 1;
  }
  Streams streams(out, err);
  OpenedMemo memo;
  open_memo(t, memo, streams);
  // Without memo fields, or when the memo file did not open, the decoder gets no reader.
  RecordDecoder decoder(*t.header, t.encoding, memo.reader ? &*memo.reader : nullptr);
  const std::unique_ptr<RecordFormWriter> form = make_form_writer(options.form, options.deleted);
  form->begin(decoder.columns(), streams.out());
  const std::size_t stride = std::max<std::size_t>(t.header->record_stride, 1);
  RecordStream stream(file->fd.get(), file->size(), t.header->header_length, stride,
                      t.header->record_count);
  uint64_t number = 0;
  for (auto block = stream.next(); !block.empty() && !streams.failed(); block = stream.next()) {
    // Blocks must hold whole records, for subspan does not check its range.
    for (std::size_t at = 0; at < block.size(); at += stride) {
      // The number is counted before deleted records are skipped, so it stays the place in the
      // file: with record 2 deleted, 1 and 3 are written. A skipped record is not decoded, and its
      // problems are not reported.
      ++number;
      const std::span<const uint8_t> record = block.subspan(at, stride);
      if (!options.deleted && record[0] == kDbfDeletedRecord) continue;
      decoder.decode(record);
      report(t, number, decoder, streams);
      form->record(number, decoder, streams.out());
    }
    streams.maybe_drain();
  }
  report_end(t, stream, streams);
  return streams.finish();
}

}  // namespace tabscope
