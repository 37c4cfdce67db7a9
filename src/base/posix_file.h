// POSIX file primitives under the table services: an owned descriptor, a file's
// identity, reads at an offset, opening a regular file read-only without blocking,
// creating a file that must not exist yet, writing all of a buffer, and erasing a name
// only while it still is a given file. Opening, creating and writing fail with a DOS
// error naming the file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"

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
  // Gives the descriptor up to the caller, who then owns it.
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

// A file opened or created: the descriptor, and the file as it was then.
struct OpenFile {
  UniqueFd fd;
  struct stat st {};

  FileIdentity id() const { return identity_of(st); }
  uint64_t size() const { return static_cast<uint64_t>(st.st_size); }
};

// What a file of mode `mode` is when it is no regular file, as a reason says it ("a
// FIFO", "a device", "a directory", "a socket"); "" for a regular file.
std::string_view file_kind_words(mode_t mode);

// Opens `path` read-only without blocking and without becoming a controlling terminal,
// and requires a regular file. Failures are DOS errors naming `path`: its errno's (see
// Status::dos_from_errno), or error 5 "a FIFO, not a regular file" and the like for a
// directory, FIFO, socket or device, also where it could not be opened at all.
Result<OpenFile> open_regular_file(const std::string& path);

// Creates `path` for reading and writing with `mode` (less the umask). It must not exist
// as anything, a symlink included, so no file that was there is ever opened; a taken
// name gives error 80. When the new file's identity cannot be learnt, it is left in
// place (it could not be told apart from a stranger's) and the error is returned.
Result<OpenFile> create_new_file(const std::string& path, mode_t mode);

// Writes all of `bytes` at the descriptor's offset, retrying interrupted and short
// writes; a failure is a DOS error naming `path`.
Status write_all(int fd, std::span<const uint8_t> bytes, const std::string& path);

// Removes `path` only if the name still refers to the file `id` (not followed through
// a symlink). A missing name is fine. Returns true when nothing of `id` is left under
// that name.
bool unlink_if_same(const std::string& path, FileIdentity id);

}  // namespace tabscope
