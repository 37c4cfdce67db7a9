// Matching directory names against "*.dbf": the directory search tries every name of
// the folder, so a folder of 100 000 files costs 100 000 of these.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/dos_pattern.h"

namespace tabscope {
namespace {

// A folder's worth of names: mostly other files, some tables in assorted case.
std::vector<std::string> folder_names() {
  static constexpr const char* kExtensions[] = {".txt", ".DBF", ".c",   ".dbf.bak",
                                                "",     ".Dbf", ".dbt", ".tar.gz"};
  std::vector<std::string> names;
  for (int i = 0; i < 1024; ++i) names.push_back("file" + std::to_string(i) + kExtensions[i % 8]);
  return names;
}

void BM_MatchDosPattern(benchmark::State& state) {
  const std::vector<std::string> names = folder_names();
  for (auto _ : state) {
    int matched = 0;
    for (const std::string& name : names) matched += matches_dos_pattern("*.dbf", name);
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_MatchDosPattern);

}  // namespace
}  // namespace tabscope
