#include "tty/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace tabscope {

namespace {
// The device number of the terminal `fd` is open on (through /dev/tty too), or 0.
dev_t terminal_device(int fd) {
  unsigned int device = 0;
  if (ioctl(fd, TIOCGDEV, &device) != 0) return 0;
  return device;
}

// `name` opened for writing without blocking, if it is the terminal of standard output;
// else -1.
int open_as_output(const char* name) {
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat out {};
  const dev_t device = terminal_device(fd);
  if (device == 0 || fstat(STDOUT_FILENO, &out) != 0 || !S_ISCHR(out.st_mode) ||
      out.st_rdev != device) {
    close(fd);
    return -1;
  }
  return fd;
}

// The terminal of standard output opened anew (an open file description of our own),
// or -1. It is nearly always the controlling terminal, which /dev/tty opens at once;
// another one is opened through standard output's own link in /proc (what ttyname()
// would read to find its name), which is only looked at then.
int open_again() {
  if (const int fd = open_as_output("/dev/tty"); fd >= 0) return fd;
  return open_as_output("/proc/self/fd/1");
}
}  // namespace

TerminalOutput::TerminalOutput() : fd_(open_again()) {
  if (fd_ < 0) fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "dup");
}

TerminalOutput::~TerminalOutput() {
  close(fd_);
}

bool TerminalOutput::send(std::string_view bytes, std::array<int, 2> wake, int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms < 0 ? 0 : limit_ms);
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;  // the terminal is gone: nothing to show
    int timeout = -1;
    if (limit_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(left.count());
    }
    pollfd fds[3] = {{fd_, POLLOUT, 0}, {wake[0], POLLIN, 0}, {wake[1], POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) return false;
    if ((fds[1].revents | fds[2].revents) & POLLIN) return false;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
  }
  return true;
}

}  // namespace tabscope
