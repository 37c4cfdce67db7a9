#include "tty/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <functional>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

// The signal set-up belongs to the process: each case runs in a child of its own, raises
// its signals under a SignalSource and returns 0 when it took them as it should.
int taken(const std::function<bool(SignalSource&)>& check) {
  return test::run_in_child([&] {
    SignalSource signals;
    return check(signals) ? 0 : 1;
  });
}

// The kernel keeps at most one of a stop and a continue pending: the later one.
TEST(SignalSource, AStopFollowedByAContinueIsNoStop) {
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGTSTP);
              raise(SIGCONT);
              const SignalEvents e = s.take();
              return !e.stop && e.continued && !e.ending;
            }),
            0);
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGCONT);
              raise(SIGTSTP);  // the kernel drops the continue that it follows
              const SignalEvents e = s.take();
              return e.stop && !e.continued && !e.ending;
            }),
            0);
}

TEST(SignalSource, AnEndingSignalComesFirstAndAResizeIsNoted) {
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGWINCH);
              raise(SIGRTMIN + 3);
              raise(SIGTSTP);
              const SignalEvents e = s.take();
              return e.ending == SIGRTMIN + 3 && e.resized && e.stop;
            }),
            0);
}

TEST(SignalSource, TheDescriptorWakesForAStopAndTheOtherDoesNot) {
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGTSTP);
              pollfd fds[2] = {{s.fd(), POLLIN, 0}, {s.fd_without_stop(), POLLIN, 0}};
              return poll(fds, 2, 0) == 1 && (fds[0].revents & POLLIN) && fds[1].revents == 0;
            }),
            0);
}

TEST(SignalSource, EndingSignalsAreEveryOneWhoseDefaultEndsAProcessButFaultsAndKill) {
  for (int sig :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
    EXPECT_TRUE(is_ending_signal(sig)) << sig;
  }
  for (int sig : {SIGKILL, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,       SIGILL,      SIGTRAP,
                  SIGSYS,  SIGXFSZ, SIGCHLD, SIGCONT, SIGWINCH,     SIGURG,      SIGTSTP,
                  SIGSTOP, SIGTTIN, SIGTTOU, 0,       SIGRTMAX + 1, SIGRTMIN - 1}) {
    EXPECT_FALSE(is_ending_signal(sig)) << sig;
  }
}

}  // namespace
}  // namespace tabscope
