// Runs a program as its only child and reports what the child used, from wait4: wall
// time, user and system CPU to the microsecond, and peak RSS. It is linked statically so
// that its own few hundred kilobytes are all the child inherits: a child's peak RSS
// counts the memory of the process it was forked from until it executes its program.
//
//   bench_spawn REPORT_FILE PROGRAM [ARG...]
//
// The child keeps standard input, output and error. REPORT_FILE gets one line,
// "status wall_us user_us system_us maxrss_kb minor_faults fork_ns"; the exit code is the
// child's. fork_ns is CLOCK_MONOTONIC just before the fork, the clock the bench driver
// reads too, so that a time from start is counted from here and not from the driver's
// own (much slower) fork of this launcher.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

long long micros(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

long long now_nanos() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s REPORT_FILE PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  const long long started = now_nanos();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("bench_spawn: fork");
    return 127;
  }
  if (child == 0) {
    ::execvp(argv[2], argv + 2);
    std::perror("bench_spawn: exec");
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("bench_spawn: wait4");
      return 127;
    }
  }
  const long long wall = (now_nanos() - started) / 1000;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr ||
      std::fprintf(report, "%d %lld %lld %lld %ld %ld %lld\n", status, wall, micros(usage.ru_utime),
                   micros(usage.ru_stime), usage.ru_maxrss, usage.ru_minflt, started) < 0 ||
      std::fclose(report) != 0) {
    std::perror("bench_spawn: report");
    return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
