// The signals the terminal acts on, taken as readable events rather than by handlers:
// they are blocked for the life of the object and read from a descriptor that poll()
// can wait on together with the terminal, so nothing runs inside a signal handler.
#pragma once

#include <csignal>
#include <vector>

namespace tabscope {

class SignalSource {
 public:
  // Blocks the signals whose default action ends a process (HUP INT QUIT TERM USR1 USR2
  // ALRM PIPE VTALRM PROF XCPU; those ignored when the program started stay ignored),
  // and SIGTSTP, SIGCONT and SIGWINCH, and opens the descriptor. Throws
  // std::system_error when the system refuses.
  SignalSource();
  // Discards what is still pending, closes the descriptor and restores the signal mask.
  ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  // The descriptor to poll for POLLIN.
  int fd() const { return fd_; }
  // The signals that arrived since the last call, in order; never waits.
  std::vector<int> take();

 private:
  int fd_ = -1;
  sigset_t old_mask_{};
};

// Whether `sig` is one of the signals that end the program.
bool is_ending_signal(int sig);

// Ends the process by `sig` as its default action does (without a core dump), so that
// the parent sees a death by that signal. For after the terminal and the files are put
// right; never returns (exits 128 + sig should the signal not end the process).
[[noreturn]] void die_by_signal(int sig);

}  // namespace tabscope
