// Reading colour strings: every field line and every summary piece makes one current,
// so the colour scheme's strings are read hundreds of times per screen.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "screen/colors.h"

namespace tabscope {
namespace {

constexpr std::array<std::string_view, 7> kScheme = {"BG+/N,N/BG", "N/BG,BG+/N", "R+/N", "RB+/N",
                                                     "GR+/N",      "W+/N",       "G+/N"};

void BM_ReadColorString(benchmark::State& state) {
  ColorSettings settings = ColorSettings::start();
  for (auto _ : state) {
    for (std::string_view text : kScheme) {
      read_color_string(text, settings);
      benchmark::DoNotOptimize(pair_attribute(settings.standard, false));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kScheme.size()));
}
BENCHMARK(BM_ReadColorString);

// The longest form a colour string takes: all five groups, numbers and every sign.
void BM_ReadFullColorString(benchmark::State& state) {
  ColorSettings settings = ColorSettings::start();
  for (auto _ : state) {
    read_color_string("W+*/B, N/W, GR+, BG, 15/1", settings);
    benchmark::DoNotOptimize(settings);
  }
}
BENCHMARK(BM_ReadFullColorString);

}  // namespace
}  // namespace tabscope
