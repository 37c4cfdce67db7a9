// What the listing for scripts finds out about one table: the header of whatever
// dialect it is in, its code page, its memo file's header, what is wrong with it, and
// whether the screens would show it. Only the header, the file's size, the memo file's
// first 512 bytes and a .cpg file beside it are read; nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/folder_index.h"
#include "base/posix_file.h"
#include "base/status.h"
#include "dbf/code_page.h"
#include "dbf/header_faults.h"
#include "dbf/memo_header.h"
#include "dbf/table_header.h"

namespace tabscope {

struct TableSurvey {
  // Ok when a header of some dialect was read; otherwise the error as the screens
  // word it ("DOS error 2, X.DBF", "Database error no dbf") with why.
  Status status;
  // The file surveyed, whenever it could be opened: two paths of one table are told
  // apart from two tables by it.
  std::optional<FileIdentity> id;
  TableHeader header;  // when status is ok, and all below
  TableEncoding encoding;
  // Each field's name as stored, decoded from the table's code page into UTF-8, in the
  // order of the fields; none when every name is ASCII, which each code page decodes
  // to itself (see name()).
  std::vector<std::string> names;
  std::optional<std::string> memo_file;   // the memo file found, for memo fields
  std::optional<MemoHeader> memo_header;  // its header, when it holds one
  std::vector<HeaderProblem> problems;
  // The screens' error for this table ("Database error field type", "DOS error 2,
  // X.DBT"), or ok when they show it.
  Status view_error;

  // Field `i`'s name as the listing shows it (see shown_field_name). The view is of
  // this survey.
  std::string_view name(std::size_t i) const { return shown_field_name(header, names, i); }
};

// A .cpg file beside a table: what it holds when it was read; or its name and why it
// cannot be read, when it is there but unreadable (`failure` not empty); or neither,
// when there is none.
struct CpgFile {
  std::optional<std::string> text = std::nullopt;
  std::string name = {};
  std::string failure = {};
};

// Surveys the table file `path` (a file name as found, see resolve_path); files beside
// it are looked up in `known_folder`, the index of its folder, when given, else in the
// one `folders` (shared by the threads of one listing) has for it. Never blocks on a
// FIFO or device. `encoding`, when given, is the code page of its names (and records)
// whatever the table says (--encoding).
TableSurvey survey_table(const std::string& path, FolderIndexes& folders,
                         const FolderIndex* known_folder = nullptr,
                         const std::optional<std::string>& encoding = std::nullopt);

// The part of surveying that reads nothing: given `t` with its header (status ok) from
// the file `path` of `file_size` bytes, the table's .cpg file, what was found of its memo file
// (`memo`) and the status of opening it (for the screens' error; ok without memo
// fields), sets everything else of `t`; survey_table ends with it. A .cpg file that cannot be read
// is a problem (cpg_unreadable), and leaves the encoding unknown; names that cannot be decoded
// (iconv_open failed) make the table one that could not be read. `encoding`, when
// given, is its code page whatever the table says (--encoding); no .cpg file is then read.
void finish_survey(TableSurvey& t, const std::string& path, uint64_t file_size, const CpgFile& cpg,
                   const MemoFacts& memo, const Status& memo_status,
                   const std::optional<std::string>& encoding = std::nullopt);

}  // namespace tabscope
