#include "listing/table_survey.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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

// Why `path`, there but not to be opened or read (DOS error `code`), cannot be read.
std::string unreadable(int code, const std::string& path) {
  return failure_words(code, path);
}

// The .cpg file beside `path` (same stem, any case), if there is one. Where the folder
// could not be read whole, the stem's .cpg and .CPG are tried by name.
CpgFile cpg_file(const std::string& path, const FolderIndex& folder) {
  const PathParts parts = split_folder(path);
  const std::string stem(split_extension(parts.name).stem);
  std::vector<std::string> names;
  if (const std::optional<std::string> found = folder.find_any_case(stem + ".cpg")) {
    names.push_back(*found);
  } else if (!folder.whole()) {
    names = {stem + ".cpg", stem + ".CPG"};
  }
  for (const std::string& name : names) {
    const std::string file_path = std::string(parts.folder) + name;
    const OpenedFile file = open_regular_file(file_path);
    const int code = file.status.dos_code();
    if (code == kDosFileNotFound) continue;  // not there (any more)
    if (!file.status.is_ok()) return {std::nullopt, name, unreadable(code, file_path)};
    std::array<uint8_t, kCpgBytes> bytes{};
    const ssize_t got = read_at(file.fd.get(), 0, bytes);
    if (got < 0) {
      return {std::nullopt, name,
              unreadable(Status::dos_from_errno(errno, file_path).dos_code(), file_path)};
    }
    return {std::string(bytes.begin(), bytes.begin() + got), name, ""};
  }
  return {};
}

// Why the memo file `memo` that did not open is not simply missing: the reason it
// could not be opened, or that its folder could not be read to look for it in any
// case; "" when it is not there.
std::string memo_failure(const MemoFile& memo, const FolderIndex& folder) {
  if (memo.status.dos_code() != kDosFileNotFound) {
    return unreadable(memo.status.dos_code(), memo.name);
  }
  if (folder.whole()) return "";
  return std::string("not there as named, and its folder cannot be read to look in any case: ") +
         std::strerror(folder.error());
}

// The memo file's facts for the problems, and into `t` its name and header.
MemoFacts survey_memo(TableSurvey& t, const MemoFile& memo, const FolderIndex& folder) {
  MemoFacts facts;
  facts.name = memo.name;
  if (!memo.status.is_ok()) {
    facts.failure = memo_failure(memo, folder);
    return facts;
  }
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
// Returns the errno of a conversion that could not be opened, or 0.
int decode_names(TableSurvey& t) {
  const std::vector<TableField>& fields = t.header.fields;
  if (std::all_of(fields.begin(), fields.end(),
                  [](const TableField& f) { return TextDecoder::keeps(f.stored_name); })) {
    return 0;
  }
  t.names.reserve(fields.size());
  TextDecoder decoder(t.encoding.name);
  for (const TableField& f : fields) t.names.push_back(decoder.decode(f.stored_name));
  return decoder.error();
}

}  // namespace

TableSurvey survey_table(const std::string& name, FolderIndexes& folders,
                         const FolderIndex* known_folder,
                         const std::optional<std::string>& encoding) {
  TableSurvey t;
  const std::string path = table_file_name(name);
  OpenedFile file = open_regular_file(path);
  if (!file.status.is_ok()) {
    failed(t, std::move(file.status), path);
    return t;
  }
  t.id = file.id();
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
    facts = survey_memo(t, memo, folder);
    memo_status = memo.status;
  }
  finish_survey(t, path, size, encoding ? CpgFile{} : cpg_file(path, folder), facts, memo_status,
                encoding);
  return t;
}

void finish_survey(TableSurvey& t, const std::string& path, uint64_t file_size, const CpgFile& cpg,
                   const MemoFacts& memo, const std::optional<Status>& memo_status,
                   const std::optional<std::string>& encoding) {
  const bool cpg_failed = !cpg.failure.empty();
  t.encoding = encoding     ? TableEncoding{*encoding, EncodingSource::kOption}
               : cpg_failed ? TableEncoding{"", EncodingSource::kCpg}
                            : choose_encoding(cpg.text, t.header.language_driver);
  if (const int error = decode_names(t); error != 0) {
    t.status = Status::dos_from_errno(error, path);
    t.reason = "cannot decode the field names from " +
               (t.encoding.name.empty() ? std::string("cp437") : t.encoding.name) + ": " +
               std::strerror(error);
    return;
  }
  t.problems = header_problems(t.header, file_size, memo, t.names);
  if (cpg_failed) {
    t.problems.push_back(
        {"cpg_unreadable", "the code page file " + cpg.name + " cannot be read: " + cpg.failure});
  }
  t.view_error = view_error(t.header, memo_status);
}

}  // namespace tabscope
