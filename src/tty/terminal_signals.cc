#include "tty/terminal_signals.h"

#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tabscope {

namespace {
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};

bool ignored(int sig) {
  struct sigaction action {};
  return sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  // A signal ignored from the start (nohup, a background job of a script) is left so: a
  // blocked signal would reach the descriptor even though it is ignored.
  for (int sig : kEndingSignals) {
    if (!ignored(sig)) sigaddset(&set, sig);
  }
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, sig);
  return set;
}
}  // namespace

bool is_ending_signal(int sig) {
  return std::find(kEndingSignals.begin(), kEndingSignals.end(), sig) != kEndingSignals.end();
}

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

void die_by_signal(int sig) {
  std::fflush(nullptr);
  // Everything is put right already: a core of that would only be a file left behind.
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace tabscope
