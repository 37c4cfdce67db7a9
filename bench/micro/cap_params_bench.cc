// The output engine's parameterized moves, expanded by the program's own ParamCap and by
// libtinfo's tiparm side by side: every cup of the 25 x 80 screen and every hpa, cuf and
// ech of a row, with xterm's strings, each weighed by its length and then made, as the
// engine does for the move it takes. What a session spends in them decides which serves.
#include <benchmark/benchmark.h>
#include <term.h>

#include <string>

#include "tty/cap_params.h"

#undef lines
#undef columns

namespace tabscope {
namespace {

constexpr const char* kMoves[] = {"\x1b[%i%p1%d;%p2%dH", "\x1b[%i%p1%dG", "\x1b[%p1%dC",
                                  "\x1b[%p1%dX"};
constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

void BM_MovesOwnExpansion(benchmark::State& state) {
  const ParamCap cup(kMoves[0]);
  const ParamCap lines[] = {ParamCap(kMoves[1]), ParamCap(kMoves[2]), ParamCap(kMoves[3])};
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenCols; ++col) {
        benchmark::DoNotOptimize(cup.length(row, col));
        cup.append_to(out, row, col);
      }
    }
    for (const ParamCap& cap : lines) {
      for (int col = 0; col < kScreenCols; ++col) {
        benchmark::DoNotOptimize(cap.length(col));
        cap.append_to(out, col);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * (kScreenRows + 3) * kScreenCols);
}
BENCHMARK(BM_MovesOwnExpansion);

// tiparm has no length of its own: an expansion is made to be weighed.
void BM_MovesTiparm(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenCols; ++col) {
        benchmark::DoNotOptimize(std::string(tiparm(kMoves[0], row, col)).size());
        out += tiparm(kMoves[0], row, col);
      }
    }
    for (int m = 1; m < 4; ++m) {
      for (int col = 0; col < kScreenCols; ++col) {
        benchmark::DoNotOptimize(std::string(tiparm(kMoves[m], col)).size());
        out += tiparm(kMoves[m], col);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * (kScreenRows + 3) * kScreenCols);
}
BENCHMARK(BM_MovesTiparm);

}  // namespace
}  // namespace tabscope
