#include "tty/terminal_signals.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tabscope {

namespace {
// The signals whose default action is not to end the process: ignore, or stop.
bool default_keeps_process(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return true;
    default:
      return false;
  }
}

bool left_out(int sig) {
  switch (sig) {
    case SIGKILL:
    case SIGXFSZ:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

// Whether a signal the system has ends the program in order.
bool ends_in_order(int sig) {
  return !default_keeps_process(sig) && !left_out(sig);
}

bool ignored(int sig) {
  struct sigaction action {};
  return sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// 0, or -1 with errno when the system refuses.
int set_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return sigaction(sig, &action, nullptr);
}

[[noreturn]] void refused(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

sigset_t just(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return set;
}

// The signals read from the main descriptor. A signal ignored from the start (nohup, a
// background job of a script) reaches the descriptor all the same, as it is blocked,
// and is dropped there (take()): asking about each signal at the start would cost a
// system call for every one of them, and the program changes no signal's action.
sigset_t read_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig = 1; sig < NSIG; ++sig) {
    // sigaddset refuses the numbers the C library keeps for itself.
    if (ends_in_order(sig)) sigaddset(&set, sig);
  }
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Reads every signal pending on `fd` (non-blocking), passing each to `take`.
template <typename Take>
void drain(int fd, Take take) {
  signalfd_siginfo info;
  for (;;) {
    const ssize_t n = read(fd, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) {
      take(static_cast<int>(info.ssi_signo));
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // EAGAIN: nothing more pending
    }
  }
}
}  // namespace

bool is_ending_signal(int sig) {
  sigset_t probe;
  sigemptyset(&probe);
  // Numbers past the last signal, and those the C library keeps for itself (its threads'
  // signals), are refused here.
  if (sig < 1 || sigaddset(&probe, sig) != 0) return false;
  return ends_in_order(sig);
}

SignalSource::SignalSource() {
  const sigset_t read_set = read_signals();
  sigset_t blocked = read_set;
  // SIGTSTP stays pending in the kernel until stop() lets it act, so that a SIGCONT that
  // comes after it still cancels it; its descriptor only tells that it is there.
  const bool takes_stops = !ignored(SIGTSTP);
  if (takes_stops) sigaddset(&blocked, SIGTSTP);
  if (sigprocmask(SIG_BLOCK, &blocked, &old_mask_) != 0) refused("sigprocmask");
  try {
    fd_ = signalfd(-1, &read_set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) refused("signalfd");
    const sigset_t stops = just(SIGTSTP);
    if (takes_stops) stop_fd_ = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    if (takes_stops && stop_fd_ < 0) refused("signalfd");
  } catch (...) {
    for (const int fd : {fd_, stop_fd_}) {
      if (fd >= 0) close(fd);
    }
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    throw;
  }
}

SignalSource::~SignalSource() {
  // A signal still pending would otherwise strike the moment it is unblocked. Mostly
  // none is: one look at both descriptors tells, and they are read only when one is.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  if (poll(fds, 2, 0) != 0) {
    drain(fd_, [](int) {});
    if (stop_fd_ >= 0) drain(stop_fd_, [](int) {});
  }
  close(fd_);
  if (stop_fd_ >= 0) close(stop_fd_);
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

SignalEvents SignalSource::take() {
  SignalEvents events;
  drain(fd_, [&events](int sig) {
    if (sig == SIGCONT) {
      events.continued = true;
    } else if (sig == SIGWINCH) {
      events.resized = true;
    } else if (!events.ending && !ignored(sig)) {
      events.ending = sig;
    }
  });
  // The stop's descriptor is readable exactly while a SIGTSTP is pending.
  pollfd stop{stop_fd_, POLLIN, 0};
  events.stop = stop_fd_ >= 0 && poll(&stop, 1, 0) == 1 && (stop.revents & POLLIN) != 0;
  return events;
}

void SignalSource::stop() {
  const sigset_t stops = just(SIGTSTP);
  // The kernel delivers the pending SIGTSTP as the mask opens, or has dropped it.
  if (sigprocmask(SIG_UNBLOCK, &stops, nullptr) != 0) refused("sigprocmask");
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) refused("sigprocmask");
}

void ignore_signal(int sig) {
  if (set_action(sig, SIG_IGN) != 0) refused("sigaction");
}

void die_by_signal(int sig) {
  std::fflush(nullptr);
  // Everything is put right already: a core of that would only be a file left behind.
  // The process ends here, so the hard limit may go too; should the system refuse,
  // the signal ends it all the same.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  set_action(sig, SIG_DFL);
  const sigset_t set = just(sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace tabscope
