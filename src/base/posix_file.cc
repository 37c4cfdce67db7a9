/*
 * Keeps each descriptor in a UniqueFd and turns failed system calls into a Status or an errno.
 * Opening and creating fill an OpenFile whose stat comes from the descriptor, not the name, so the
 * identity passed on to unlink_if_same is that of the file really opened. Reading and writing
 * loop, because one system call may move fewer bytes than asked.
 */
#include "base/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tabscope {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and leave -1.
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
  // fd_ is -1 by now, so a later reset or the destructor cannot close a number the system has
  // since given to another file.
  return rc == 0 ? 0 : errno;
}

ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file: the caller gets a count smaller than the buffer, not an error.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string_view file_kind_words(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

namespace {

Status not_regular(const std::string& path, mode_t mode) {
  return Status::dos(kDosAccessDenied, path,
                     std::string(file_kind_words(mode)) + ", not a regular file");
}

}  // namespace

Result<OpenFile> open_regular_file(const std::string& path) {
  OpenFile out;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check after fstat then
  // refuses it.
  out.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!out.fd.valid()) {
    // Saved first, since the stat below may overwrite errno.
    const int err = errno;
    // What cannot be opened for being what it is (a socket, a device with nothing
    // behind it such as /dev/tty without a controlling terminal) is no regular file.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return not_regular(path, st.st_mode);
    return Status::dos_from_errno(err, path);
  }
  if (::fstat(out.fd.get(), &out.st) != 0) return Status::dos_from_errno(errno, path);
  if (!S_ISREG(out.st.st_mode)) return not_regular(path, out.st.st_mode);
  return out;
}

Result<OpenFile> create_new_file(const std::string& path, mode_t mode) {
  OpenFile out;
  out.fd = UniqueFd(
      ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
  if (!out.fd.valid() || ::fstat(out.fd.get(), &out.st) != 0) {
    return Status::dos_from_errno(errno, path);
  }
  return out;
}

Status write_all(int fd, std::span<const uint8_t> bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::dos_from_errno(errno, path);
    done += static_cast<std::size_t>(n);
  }
  return Status::ok();
}

bool unlink_if_same(const std::string& path, FileIdentity id) {
  struct stat st {};
  // lstat looks at the name itself, so a symlink put in the file's place shows its own inode and
  // is left alone.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (identity_of(st) != id) return true;
  // ENOENT here means the name went away after the lstat, which is as good as removing it.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace tabscope
