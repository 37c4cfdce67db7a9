// Decoding the header of the widest table dBASE III allows: 2046 descriptors, 65 505
// bytes, the most work one table open can ask of the decoder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "dbf/dbase3_rule.h"
#include "dbf/dbf_writer.h"
#include "dbf/table_header.h"

namespace tabscope {
namespace {

std::vector<uint8_t> widest_header() {
  static constexpr char kTypes[] = {'C', 'N', 'L', 'D', 'M'};
  std::vector<DbfField> fields;
  for (int i = 0; i < 2046; ++i) {
    char name[11];
    std::snprintf(name, sizeof name, "FIELD%04d", i + 1);
    const char type = kTypes[i % 5];
    fields.push_back({name, type, static_cast<uint8_t>(type == 'L' ? 1 : 10), 0});
  }
  return encode_dbf(fields, {});
}

void BM_DecodeHeader2046(benchmark::State& state) {
  const std::vector<uint8_t> bytes = widest_header();
  for (auto _ : state) {
    Result<TableHeader> decoded = decode_table_header(bytes, bytes.size());
    Status rule = dbase3_status(*decoded);
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(rule);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["header_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeHeader2046);

}  // namespace
}  // namespace tabscope
