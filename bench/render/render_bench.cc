// The render step of the terminal backend: showing a screen model on a real terminal
// (on a pseudo-terminal whose output is read and thrown away), for a whole new screen,
// for the two lines a bar move changes, and for a screen with no change at all. Each
// figure is the whole present(): the output engine's difference and the write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "render_screens.h"
#include "tty/terminal.h"

namespace tabscope {
namespace {

// Standard input and output on a pseudo-terminal for as long as it lives, with a thread
// that reads and discards whatever the terminal is sent; the old descriptors come back
// when it goes.
class ScratchTerminal {
 public:
  ScratchTerminal() {
    saved_in_ = ::dup(STDIN_FILENO);
    saved_out_ = ::dup(STDOUT_FILENO);
    int slave = -1;
    const winsize size{25, 80, 0, 0};
    if (saved_in_ < 0 || saved_out_ < 0 || ::openpty(&master_, &slave, nullptr, nullptr, &size))
      throw std::runtime_error("cannot open a pseudo-terminal");
    std::fflush(stdout);
    if (::dup2(slave, STDIN_FILENO) < 0 || ::dup2(slave, STDOUT_FILENO) < 0)
      throw std::runtime_error("cannot redirect to the pseudo-terminal");
    // The terminal must be the controlling one: a session of our own takes it (a group
    // leader, run straight from a shell, is started with setsid(1) instead).
    ::setsid();
    if (::ioctl(STDIN_FILENO, TIOCSCTTY, 0) < 0)
      throw std::runtime_error("cannot make the pseudo-terminal the controlling terminal");
    ::close(slave);
    drain_ = std::thread([fd = master_] {
      char buffer[65536];
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }  // ends with EIO once the last slave descriptor is closed
    });
  }
  ~ScratchTerminal() {
    // Closing the terminal of our session hangs it up, which would end the process.
    std::signal(SIGHUP, SIG_IGN);
    std::fflush(stdout);
    ::dup2(saved_in_, STDIN_FILENO);
    ::dup2(saved_out_, STDOUT_FILENO);
    ::close(saved_in_);
    ::close(saved_out_);
    drain_.join();
    ::close(master_);
  }
  ScratchTerminal(const ScratchTerminal&) = delete;
  ScratchTerminal& operator=(const ScratchTerminal&) = delete;

  // Where the benchmark's own report goes meanwhile: the standard output of before.
  std::string report_path() const { return "/dev/fd/" + std::to_string(saved_out_); }

 private:
  int saved_in_ = -1;
  int saved_out_ = -1;
  int master_ = -1;
  std::thread drain_;
};

// Presents `a` and `b` in turn, so that every present shows the difference between them.
void alternate(benchmark::State& state, Terminal& terminal, const Screen& a, const Screen& b) {
  terminal.present(b);
  bool next_a = true;
  for (auto _ : state) {
    terminal.present(next_a ? a : b);
    next_a = !next_a;
  }
}

void register_benchmarks(Terminal& terminal) {
  const Screen picker = picker_screen(0);
  const Screen moved = picker_screen(1);
  const Screen listing = listing_screen();
  benchmark::RegisterBenchmark("BM_PresentWholeNewScreen",
                               [&terminal, picker, listing](benchmark::State& state) {
                                 alternate(state, terminal, picker, listing);
                               });
  benchmark::RegisterBenchmark("BM_PresentBarMove",
                               [&terminal, picker, moved](benchmark::State& state) {
                                 alternate(state, terminal, picker, moved);
                               });
  benchmark::RegisterBenchmark("BM_PresentUnchanged",
                               [&terminal, listing](benchmark::State& state) {
                                 alternate(state, terminal, listing, listing);
                               });
}

}  // namespace
}  // namespace tabscope

int main(int argc, char** argv) {
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  benchmark::Initialize(&argc, argv);
  try {
    tabscope::ScratchTerminal scratch;
    std::ofstream report(scratch.report_path());
    benchmark::ConsoleReporter console;
    console.SetOutputStream(&report);
    console.SetErrorStream(&report);
    {
      std::unique_ptr<tabscope::Terminal> terminal = tabscope::Terminal::start();
      tabscope::register_benchmarks(*terminal);
      benchmark::RunSpecifiedBenchmarks(&console);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_bench: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
