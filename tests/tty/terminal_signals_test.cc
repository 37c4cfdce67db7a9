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

// What poll() wakes for: a stop on the second descriptor only, which the terminal's
// restoring leaves out; any other signal on the first.
TEST(SignalSource, AStopWakesItsOwnDescriptorAndOtherSignalsTheFirst) {
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGTSTP);
              const WakeFds all = s.fds();
              const WakeFds without = s.fds_without_stop();
              pollfd fds[4] = {{all[0], POLLIN, 0},
                               {all[1], POLLIN, 0},
                               {without[0], POLLIN, 0},
                               {without[1], POLLIN, 0}};
              return without[1] == -1 && poll(fds, 4, 0) == 1 && fds[0].revents == 0 &&
                     (fds[1].revents & POLLIN) && fds[2].revents == 0;
            }),
            0);
  EXPECT_EQ(taken([](SignalSource& s) {
              raise(SIGWINCH);
              const WakeFds all = s.fds();
              pollfd fds[2] = {{all[0], POLLIN, 0}, {all[1], POLLIN, 0}};
              return poll(fds, 2, 0) == 1 && (fds[0].revents & POLLIN) && fds[1].revents == 0;
            }),
            0);
}

// While it lives, exactly the ending signals, the stop, the continue and the resize are
// blocked; at its end what is still pending is dropped (it would end the process the
// moment the mask opens) and the mask is as it was.
TEST(SignalSource, BlocksItsSignalsAndDropsThosePendingAtTheEnd) {
  EXPECT_EQ(taken([](SignalSource&) {
              sigset_t mask;
              if (sigprocmask(SIG_BLOCK, nullptr, &mask) != 0) return false;
              for (int sig = 1; sig <= SIGRTMAX; ++sig) {
                const bool want =
                    is_ending_signal(sig) || sig == SIGTSTP || sig == SIGCONT || sig == SIGWINCH;
                if ((sigismember(&mask, sig) == 1) != want) return false;
              }
              return true;
            }),
            0);
  for (const bool pending : {false, true}) {
    EXPECT_EQ(test::run_in_child([pending] {
                {
                  SignalSource signals;
                  if (pending) {
                    raise(SIGINT);
                    raise(SIGRTMIN + 1);
                    raise(SIGWINCH);
                  }
                }
                sigset_t mask;
                sigset_t waiting;
                if (sigprocmask(SIG_BLOCK, nullptr, &mask) != 0 || sigpending(&waiting) != 0) {
                  return 2;
                }
                return sigismember(&mask, SIGINT) == 0 && sigismember(&waiting, SIGINT) == 0 ? 0
                                                                                             : 1;
              }),
              0)
        << pending;
  }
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
