#include "listing/table_survey.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/posix_file.h"
#include "base/text.h"
#include "dbf/dbf_header.h"
#include "dbf/memo_file.h"
#include "dbf/table_open.h"
#include "listing/listed_table.h"

namespace tabscope {
namespace {

// A .cpg file holds a code page's name; more than this is not one.
constexpr std::size_t kCpgBytes = 256;

std::string folder_of(const std::string& path) {
  return std::string(split_folder(path).folder);
}

void failed(TableSurvey& t, Status status, const std::string& path) {
  t.reason = failure_words(status.dos_code(), path);
  t.status = std::move(status);
}

// Where a header's bytes are read to: on the stack up to the size of most headers (126
// fields in dBASE III), so that reading one allocates nothing; a larger one gets a
// buffer of its own.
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

// The header's bytes, in `room`: the prefix first, then as much more as it says, so
// that no more than the header is ever read. Nothing when a read fails (`t` then says
// why).
std::optional<std::span<const uint8_t>> read_header(TableSurvey& t, int fd, uint64_t size,
                                                    const std::string& path, HeaderRoom& room) {
  const std::span<uint8_t> prefix = room.start(kDbfPrefixSize);
  const ssize_t got = read_at(fd, 0, prefix);
  if (got < 0) {
    failed(t, Status::dos_from_errno(errno, path), path);
    return std::nullopt;
  }
  const std::span<const uint8_t> first = prefix.first(static_cast<std::size_t>(got));
  const std::size_t length = table_header_size(first, size);
  if (length <= first.size()) return first;
  const std::span<uint8_t> bytes = room.grow(length);
  const ssize_t rest = read_at(fd, kDbfPrefixSize, bytes.subspan(kDbfPrefixSize));
  if (rest < 0) {
    failed(t, Status::dos_from_errno(errno, path), path);
    return std::nullopt;
  }
  // The file may have shrunk since fstat; the decoder judges what was really read.
  return bytes.first(kDbfPrefixSize + static_cast<std::size_t>(rest));
}

// The text of the .cpg file beside `path` (same stem, any case), if there is one.
std::optional<std::string> cpg_text(const std::string& path, const FolderIndex& folder) {
  const PathParts parts = split_folder(path);
  const std::string stem(split_extension(parts.name).stem);
  const std::optional<std::string> found = folder.find_any_case(stem + ".cpg");
  if (!found) return std::nullopt;
  const OpenedFile file = open_regular_file(std::string(parts.folder) + *found);
  if (!file.status.is_ok()) return std::nullopt;
  std::array<uint8_t, kCpgBytes> bytes{};
  const ssize_t got = read_at(file.fd.get(), 0, bytes);
  if (got < 0) return std::nullopt;
  return std::string(bytes.begin(), bytes.begin() + got);
}

// The memo file's facts for the problems, and into `t` its name and header.
MemoFacts survey_memo(TableSurvey& t, const MemoFile& memo) {
  MemoFacts facts;
  facts.name = memo.name;
  if (!memo.status.is_ok()) return facts;
  facts.found = true;
  facts.size = memo.size;
  t.memo_file = memo.name;
  std::array<uint8_t, kMemoHeaderBytes> bytes{};
  const ssize_t got = read_at(memo.fd.get(), 0, bytes);
  if (got >= 0) {
    t.memo_header =
        decode_memo_header({bytes.data(), static_cast<std::size_t>(got)}, t.header.dialect);
  }
  facts.header = t.memo_header;
  return facts;
}

// The screens' error for the table of `header`, whose memo file (of the dBASE III kind,
// when it has memo fields) opened with `memo`.
std::optional<std::string> view_error(const TableHeader& header,
                                      const std::optional<Status>& memo) {
  const HeaderFault fault = strict_fault(header);
  if (fault == HeaderFault::kNotDbase) return error_words(Status::database(kNoDbf));
  if (fault == HeaderFault::kFieldType) return error_words(Status::database(kFieldType));
  if (memo && has_memo_fields(header) && !memo->is_ok()) return error_words(*memo);
  return std::nullopt;
}

// The names, decoded, unless every one stands for itself: then none, and no copies.
void decode_names(TableSurvey& t) {
  const std::vector<TableField>& fields = t.header.fields;
  if (std::all_of(fields.begin(), fields.end(),
                  [](const TableField& f) { return TextDecoder::keeps(f.stored_name); })) {
    return;
  }
  t.names.reserve(fields.size());
  TextDecoder decoder(t.encoding.name);
  for (const TableField& f : fields) t.names.push_back(decoder.decode(f.stored_name));
}

}  // namespace

TableSurvey survey_table(const std::string& name, FolderIndexes& folders,
                         const FolderIndex* known_folder) {
  TableSurvey t;
  const std::string path = table_file_name(name);
  OpenedFile file = open_regular_file(path);
  if (!file.status.is_ok()) {
    failed(t, std::move(file.status), path);
    return t;
  }
  const auto size = static_cast<uint64_t>(file.st.st_size);
  HeaderRoom room;
  const std::optional<std::span<const uint8_t>> bytes =
      read_header(t, file.fd.get(), size, path, room);
  if (!bytes) return t;
  TableHeaderDecode any = decode_table_header(*bytes, size);
  if (!any.ok) {
    t.status = Status::database(kNoDbf);
    t.reason = std::move(any.reason);
    return t;
  }
  t.header = std::move(any.header);
  const FolderIndex& folder = known_folder ? *known_folder : folders.folder(folder_of(path));
  MemoFacts facts;
  std::optional<Status> memo_status;
  if (has_memo_fields(t.header)) {
    const MemoFile memo = open_memo_file(path, memo_extension(t.header.dialect), folder);
    facts = survey_memo(t, memo);
    memo_status = memo.status;
  }
  finish_survey(t, size, cpg_text(path, folder), facts, memo_status);
  return t;
}

void finish_survey(TableSurvey& t, uint64_t file_size, const std::optional<std::string>& cpg,
                   const MemoFacts& memo, const std::optional<Status>& memo_status) {
  t.encoding = choose_encoding(cpg, t.header.language_driver);
  decode_names(t);
  t.problems = header_problems(t.header, file_size, memo, t.names);
  t.view_error = view_error(t.header, memo_status);
}

}  // namespace tabscope
