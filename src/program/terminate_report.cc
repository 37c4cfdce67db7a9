/*
 * Picks one of three lines by rethrowing the exception in flight, if there is one, and catching it
 * by type, then ends the process with abort.
 */
#include "program/terminate_report.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tabscope {

void report_terminate() {
  if (const std::exception_ptr in_flight = std::current_exception()) {
    try {
      std::rethrow_exception(in_flight);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tabscope: terminate called after throwing: %s\n", e.what());
    } catch (...) {
      std::fputs("tabscope: terminate called after throwing an exception\n", stderr);
    }
  } else {
    std::fputs("tabscope: terminate called without an active exception\n", stderr);
  }
  std::abort();
}

}  // namespace tabscope
