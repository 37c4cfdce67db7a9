// A dBASE III table opened for reading: its header, its memo file, and one field of one
// record at a time. The file primitives beneath it are base/posix_file.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_file.h"
#include "base/status.h"
#include "dbf/table_header.h"

namespace tabscope {

// One open dBASE III table. It owns the table's descriptor and, when the table has memo
// fields, its memo file's, for as long as it lives. Only the header is read on opening.
class TableFile {
 public:
  // Opens the table `name` (already a file name, see table_file_name) read-only without
  // blocking. Failures, each with why: the DOS error naming the table or its memo file
  // (a table with memo fields needs one), "no dbf" for a file that is not a dBASE III
  // table, "field type" (see dbase3_status).
  static Result<TableFile> open(const std::string& name);
  // Reads the whole table through `fd`, which stays the caller's, in one read from its
  // start, and keeps it in memory; `name` is for errors. For a small table this run
  // wrote itself (the scratch table): no memo file is looked for. Failures as for open.
  static Result<TableFile> read_whole(int fd, const std::string& name);

  const std::string& name() const { return name_; }
  const TableHeader& header() const { return header_; }
  // The index of the field called `field` (either case) by the name the screens know
  // it by (see dbase3_name), or -1.
  int find_field(std::string_view field) const;
  // The stored bytes of field `index` of record `recno` (from 1); "" when the record or
  // field lies outside the table or the read fails. A record is read from the file
  // once, when one of its fields is first asked for, and kept until another record is
  // (a table read whole is never read again).
  std::string read_field(int64_t recno, int index) const;
  // The same bytes as a view, valid until another record is read (for a table read
  // whole, as long as the table lives).
  std::string_view field_view(int64_t recno, int index) const;
  // The bytes of record `recno` (from 1) that the file holds: fewer when it is cut short,
  // none outside the table or when the read fails. Valid as field_view's.
  std::span<const uint8_t> record_bytes(int64_t recno) const;
  // Where a field lies in every record: from `start`, `width` bytes; not `found` when
  // there is no such field or the header puts it past the record length.
  struct FieldPlace {
    std::size_t start = 0;
    std::size_t width = 0;
    bool found = false;
  };
  // The place of field `index`.
  FieldPlace place_of(int index) const {
    if (index < 0 || index >= static_cast<int>(header_.fields.size())) return {};
    const TableField& field = header_.fields[static_cast<std::size_t>(index)];
    const auto width = static_cast<std::size_t>(field.size);
    const auto start = static_cast<std::size_t>(field.offset);
    // A field reaching past the record length belongs to a malformed header.
    if (start + width > header_.record_length) return {};
    return {start, width, true};
  }
  // The bytes at `place` within `record` (as record_bytes gives it); "" when the field is
  // not there or `record` is too short for it. Inline: the structure records take four
  // fields of every record through it.
  static std::string_view field_at(std::span<const uint8_t> record, FieldPlace place) {
    if (!place.found || place.start + place.width > record.size()) return {};
    return {reinterpret_cast<const char*>(record.data()) + place.start, place.width};
  }

 private:
  TableFile() = default;
  // The table of `header` if the screens show it, else why not.
  static Result<TableFile> take(Result<TableHeader> header, const std::string& name);

  std::string name_;
  UniqueFd fd_;
  UniqueFd memo_;
  TableHeader header_;
  // The whole file, for a table read whole.
  std::optional<std::vector<uint8_t>> whole_;
  // The record last read (as much of it as the file holds), and its number (0: none).
  mutable std::vector<uint8_t> record_;
  mutable int64_t record_recno_ = 0;
};

}  // namespace tabscope
