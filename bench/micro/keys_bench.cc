// Key decoding of what a terminal sends: a paste of typed characters, and one sequence
// that never ends (a control string of megabytes), read 512 bytes at a time as the
// terminal's reader does. Both must cost the same per byte at every size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/keys.h"
#include "tty/key_input.h"

namespace tabscope {
namespace {

constexpr std::size_t kRead = 512;

void feed_in_reads(KeyInput& input, const std::string& bytes) {
  const auto now = KeyInput::Clock::now();
  for (std::size_t at = 0; at < bytes.size(); at += kRead) {
    input.feed(std::string_view(bytes).substr(at, kRead), now);
    while (const auto key = input.next(now)) benchmark::DoNotOptimize(*key);
  }
}

void run(benchmark::State& state, const std::string& bytes) {
  const std::vector<NamedSequence> named = {{"\x1b[<", kKeyOther}, {"\x1bOA", 5}};
  for (auto _ : state) {
    KeyInput input(named, true);
    feed_in_reads(input, bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_KeysUnfinishedSequence(benchmark::State& state) {
  run(state, "\x1b]" + std::string(static_cast<std::size_t>(state.range(0)), 'a'));
}
BENCHMARK(BM_KeysUnfinishedSequence)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_KeysTypedCharacters(benchmark::State& state) {
  run(state, std::string(static_cast<std::size_t>(state.range(0)), 'a'));
}
BENCHMARK(BM_KeysTypedCharacters)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabscope
