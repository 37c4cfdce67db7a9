// The files behind the table services: a table opened for reading (its header, its memo
// file, one field of one record read at a time), and the file primitives beneath it: an
// owned descriptor, a file's identity, reads at an offset, opening a regular file
// read-only, and erasing a name only while it still is a given file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "dbf/dbf_header.h"

namespace tabscope {

// Owns one file descriptor and closes it when it goes (a failed close there has no one
// to report to; callers that care call close() themselves).
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();
  // Closes now; returns 0, or the errno of the failed close (the descriptor is gone
  // either way).
  int close();

 private:
  int fd_ = -1;
};

// Device and inode: what a name refers to.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identity_of(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// Reads bytes at `offset` into `buffer`, as many as the file has there (retrying
// interrupted and short reads). Returns the count read, or -1 with errno set.
ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer);

// Opens `path` read-only without blocking and without becoming a controlling terminal,
// and requires a regular file. On success `fd` owns it and `st` describes it; on failure
// the DOS error names `path` (a directory, FIFO or device gives error 5).
Status open_regular_file(const std::string& path, UniqueFd& fd, struct stat& st);

// Removes `path` only if the name still refers to the file `id` (not followed through
// a symlink). A missing name is fine. Returns true when nothing of `id` is left under
// that name.
bool unlink_if_same(const std::string& path, FileIdentity id);

// The name a table is opened by: `name` with ".DBF" added when its last component has no
// extension (so "" becomes ".DBF").
std::string table_file_name(const std::string& name);

// One open dBASE III table. It owns the table's descriptor and, when the table has memo
// fields, its memo file's, for as long as it lives. Only the header is read on opening.
class TableFile {
 public:
  // Opens the table `name` (already a file name, see table_file_name). Three outcomes:
  // ok with `out` set; ok with `out` empty when the file is not a dBASE III table;
  // an error (a DOS error naming the table or its memo file, or "field type") with
  // `out` empty.
  static Status open(const std::string& name, std::optional<TableFile>& out);

  const std::string& name() const { return name_; }
  const DbfHeader& header() const { return header_; }
  bool has_memo_file() const { return memo_.valid(); }

  // The index of the field called `field` (either case), or -1.
  int find_field(std::string_view field) const;
  // The stored bytes of field `index` of record `recno` (from 1); "" when the record or
  // field lies outside the table or the read fails. A record is read from the file
  // once, when one of its fields is first asked for, and kept until another record is.
  std::string read_field(int64_t recno, int index) const;

 private:
  TableFile() = default;
  std::string name_;
  UniqueFd fd_;
  UniqueFd memo_;
  DbfHeader header_;
  std::vector<int> offsets_;  // of each field within a record, after the deletion flag
  // The record last read (as much of it as the file holds), and its number (0: none).
  mutable std::vector<uint8_t> record_;
  mutable int64_t record_recno_ = 0;
};

}  // namespace tabscope
