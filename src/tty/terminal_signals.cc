#include "tty/terminal_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tabscope {

namespace {
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
    sigaddset(&set, sig);
  }
  return set;
}
}  // namespace

SignalSource::SignalSource() {
  const sigset_t set = handled_signals();
  if (sigprocmask(SIG_BLOCK, &set, &old_mask_) != 0) {
    throw std::system_error(errno, std::generic_category(), "sigprocmask");
  }
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    throw std::system_error(err, std::generic_category(), "signalfd");
  }
}

SignalSource::~SignalSource() {
  // A signal still pending would otherwise strike the moment it is unblocked.
  take();
  close(fd_);
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

std::vector<int> SignalSource::take() {
  std::vector<int> signals;
  signalfd_siginfo info;
  for (;;) {
    const ssize_t n = read(fd_, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) {
      signals.push_back(static_cast<int>(info.ssi_signo));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EAGAIN: nothing more pending
    }
  }
  return signals;
}

}  // namespace tabscope
