// The signals the terminal acts on, taken as readable events rather than by handlers:
// they are blocked for the life of the object and read from descriptors that poll()
// can wait on together with the terminal, so nothing runs inside a signal handler.
#pragma once

#include <array>
#include <csignal>
#include <optional>

namespace tabscope {

// What arrived since the last look, in the order the program acts on it.
struct SignalEvents {
  std::optional<int> ending;  // the first ending signal that came, if any
  bool stop = false;          // a stop (Ctrl-Z) is pending: call SignalSource::stop()
  bool continued = false;     // SIGCONT came: the screen may have been drawn over
  bool resized = false;       // SIGWINCH came
};

// Descriptors that poll() waits on beside the terminal, for POLLIN.
using WakeFds = std::array<int, 2>;

class SignalSource {
 public:
  // Blocks the ending signals (is_ending_signal; those ignored when the program started
  // stay ignored), SIGTSTP (unless ignored at start), SIGCONT and SIGWINCH, and opens
  // the descriptors. Throws std::system_error when the system refuses.
  SignalSource();
  // Discards what is still pending, closes the descriptors and restores the signal mask.
  ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  // The descriptors to poll for POLLIN, -1 where there is none (which poll() passes
  // over): the first readable while a signal but a stop waits to be taken, the second
  // while a stop is pending. The first alone serves what must still go out to the
  // terminal before the stop (the terminal put back), or an ending signal cut short.
  WakeFds fds() const { return {fd_, stop_fd_}; }
  WakeFds fds_without_stop() const { return {fd_, -1}; }
  // What arrived since the last call; never waits. A stop followed by a SIGCONT is no
  // stop: the kernel drops a pending stop when SIGCONT comes.
  SignalEvents take();
  // Lets the pending stop take its default action, for after the terminal is put back:
  // the process stops until SIGCONT, as any program would, or goes straight on where the
  // kernel drops it (an orphaned process group, where nobody could resume it, or a
  // SIGCONT that came meanwhile).
  void stop();

 private:
  int fd_ = -1;       // the signals read
  int stop_fd_ = -1;  // readable while a SIGTSTP is pending; never read but to discard it
  sigset_t old_mask_{};
};

// Whether `sig` ends the program in order: every signal of the system whose default
// action ends a process, but SIGKILL (which cannot be caught), SIGXFSZ (ignored, so that
// a write past the file size limit fails) and the signals of a program fault (ILL, TRAP,
// ABRT, BUS, FPE, SEGV, SYS), after which nothing is safe to run.
bool is_ending_signal(int sig);

// Ignores `sig` from now on, as a process started with it ignored would (SIGXFSZ, so
// that a write past the file size limit fails with EFBIG instead of ending the program).
// Throws std::system_error when the system refuses.
void ignore_signal(int sig);

// Ends the process by `sig` as its default action does (without a core dump), so that
// the parent sees a death by that signal. For after the terminal and the files are put
// right; never returns (exits 128 + sig should the signal not end the process).
[[noreturn]] void die_by_signal(int sig);

}  // namespace tabscope
