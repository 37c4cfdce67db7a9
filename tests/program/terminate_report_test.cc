#include "program/terminate_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace tabscope {
namespace {

// Each case ends its process with SIGABRT after one line naming what was in flight.
TEST(TerminateReport, SaysWhatWasThrownAndAborts) {
  EXPECT_EXIT(
      {
        try {
          throw std::runtime_error("the table vanished");
        } catch (...) {
          report_terminate();
        }
      },
      testing::KilledBySignal(SIGABRT),
      "^tabscope: terminate called after throwing: the table vanished\n$");
  EXPECT_EXIT(
      {
        try {
          throw 42;
        } catch (...) {
          report_terminate();
        }
      },
      testing::KilledBySignal(SIGABRT),
      "^tabscope: terminate called after throwing an exception\n$");
  EXPECT_EXIT(report_terminate(), testing::KilledBySignal(SIGABRT),
              "^tabscope: terminate called without an active exception\n$");
}

}  // namespace
}  // namespace tabscope
