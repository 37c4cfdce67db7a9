/*
 * Keeps each descriptor with one owner and wraps the system calls that read, open and erase files.
 * A descriptor changes hands through release(), which empties the old owner, so it is not closed
 * twice. Failures come back as an errno value, -1, a Status or false, depending on the call.
 */
#include "services/table_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tabscope {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  close();
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never retried.
  const int rc = ::close(release());
  return rc == 0 ? 0 : errno;
}

ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file: the caller sees a count smaller than the buffer, not an error.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

Status open_regular_file(const std::string& path, UniqueFd& fd, struct stat& st) {
  UniqueFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.valid()) return Status::dos(dos_error_from_errno(errno), path);
  // Examines the open descriptor rather than the path, so the file checked is the one handed over;
  // fd changes only after the checks succeed.
  if (::fstat(opened.get(), &st) != 0) return Status::dos(dos_error_from_errno(errno), path);
  if (!S_ISREG(st.st_mode)) return Status::dos(dos_error_from_errno(EACCES), path);
  fd = std::move(opened);
  return Status::ok();
}

bool unlink_if_same(const std::string& path, FileIdentity id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // The name now belongs to another file, which must stay.
  if (identity_of(st) != id) return true;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace tabscope
