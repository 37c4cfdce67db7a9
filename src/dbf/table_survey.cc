#include "dbf/table_survey.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/posix_file.h"
#include "base/text.h"
#include "dbf/dbase3_rule.h"
#include "dbf/header_read.h"
#include "dbf/memo_file.h"

namespace tabscope {
namespace {

// A .cpg file holds a code page's name; more than this is not one.
constexpr std::size_t kCpgBytes = 256;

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
    const Result<OpenFile> file = open_regular_file(file_path);
    if (file.status().dos_code() == kDosFileNotFound) continue;  // not there (any more)
    if (!file.is_ok()) return {std::nullopt, name, file.status().reason()};
    std::array<uint8_t, kCpgBytes> bytes{};
    const ssize_t got = read_at(file->fd.get(), 0, bytes);
    if (got < 0) return {std::nullopt, name, errno_words(errno)};
    return {std::string(bytes.begin(), bytes.begin() + got), name, ""};
  }
  return {};
}

// Why the memo file `memo` that did not open is not simply missing: the reason it
// could not be opened, or that its folder could not be read to look for it in any
// case; "" when it is not there.
std::string memo_failure(const MemoFile& memo, const FolderIndex& folder) {
  if (memo.status.dos_code() != kDosFileNotFound) return memo.status.reason();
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
Status view_error(const TableHeader& header, const Status& memo) {
  Status rule = dbase3_status(header);
  return rule.is_ok() ? memo : rule;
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

TableSurvey survey_table(const std::string& path, FolderIndexes& folders,
                         const FolderIndex* known_folder,
                         const std::optional<std::string>& encoding) {
  TableSurvey t;
  Result<OpenFile> file = open_regular_file(path);
  if (!file.is_ok()) {
    t.status = file.status();
    return t;
  }
  t.id = file->id();
  const uint64_t size = file->size();
  Result<TableHeader> header =
      read_table_header(file->fd.get(), size, path, HeaderRead::kFirstBlock);
  if (!header.is_ok()) {
    t.status = header.status();
    return t;
  }
  t.header = std::move(*header);
  const FolderIndex& folder =
      known_folder ? *known_folder : folders.folder(std::string(split_folder(path).folder));
  MemoFacts facts;
  Status memo_status;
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
                   const MemoFacts& memo, const Status& memo_status,
                   const std::optional<std::string>& encoding) {
  const bool cpg_failed = !cpg.failure.empty();
  t.encoding = encoding     ? TableEncoding{*encoding, EncodingSource::kOption}
               : cpg_failed ? TableEncoding{"", EncodingSource::kCpg}
                            : choose_encoding(cpg.text, t.header.language_driver);
  if (const int error = decode_names(t); error != 0) {
    t.status = Status::dos_from_errno(error, path)
                   .because("cannot decode the field names from " +
                            (t.encoding.name.empty() ? std::string("cp437") : t.encoding.name) +
                            ": " + std::strerror(error));
    return;
  }
  t.problems = header_problems(t.header, file_size, memo, t.names);
  if (cpg_failed) {
    t.problems.push_back({HeaderCode::kCpgUnreadable,
                          "the code page file " + cpg.name + " cannot be read: " + cpg.failure});
  }
  t.view_error = view_error(t.header, memo_status);
}

}  // namespace tabscope
