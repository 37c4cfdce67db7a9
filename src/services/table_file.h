// The file layer beneath the table services: an owned file descriptor, a file's
// identity, reading at an offset, opening a file read-only that must be a regular file,
// and erasing a name only while it still is a given file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "services/status.h"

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

}  // namespace tabscope
