// The check for a program that ends by a signal: it died by that very signal (as a shell
// sees it) and left the terminal modes as they were before it started.
#pragma once

#include <gtest/gtest.h>

#include "e2e/pty_terminal.h"

namespace tabscope::e2e {

// Waits for the program in `pty` to end and says whether it died by `sig` with the
// terminal modes restored; on failure, how it ended and the screen.
inline ::testing::AssertionResult died_by(PtyTerminal& pty, int sig) {
  const std::optional<ExitStatus> status = pty.wait_exit();
  if (!status) return ::testing::AssertionFailure() << "still running:\n" << pty.screen_text();
  if (!status->signaled || status->code != sig) {
    return ::testing::AssertionFailure() << (status->signaled ? "died by signal " : "exited with ")
                                         << status->code << ", not by signal " << sig << "\n"
                                         << pty.screen_text();
  }
  if (!same_modes(pty.modes(), pty.initial_modes())) {
    return ::testing::AssertionFailure() << "the terminal modes were not restored";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tabscope::e2e
