// Fuzzes the record decoder, the memo readers and the two record forms: any bytes as a
// table file and its memo file, every record decoded in a code page the input picks and
// written in both forms. Nothing may crash, hang or read outside the input; every JSON
// line is a valid object with a key for each column.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "dbf/memo_reader.h"
#include "dbf/record_decoder.h"
#include "dbf/table_header.h"
#include "fuzz_check.h"
#include "records/record_forms.h"

namespace {

constexpr const char* kEncodings[] = {"cp437", "utf-8", "cp1252", "cp932", "mac-greek"};

}  // namespace

// The input: one byte picking the code page, two (little-endian) giving the memo file's
// length, the memo file, then the table file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tabscope;
  if (size < 3) return 0;
  const char* encoding = kEncodings[data[0] % std::size(kEncodings)];
  const std::size_t memo_size = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  const std::span<const uint8_t> memo(data + 3, memo_size);
  const std::span<const uint8_t> table(data + 3 + memo_size, size - 3 - memo_size);
  const Result<TableHeader> header = decode_table_header(table, table.size());
  if (!header.is_ok()) return 0;
  const SpanBytes memo_bytes(memo);
  MemoReader reader(memo_bytes, header->dialect, "T.DBT");
  RecordDecoder decoder(*header, encoding, memo_size > 0 ? &reader : nullptr);
  const auto csv = make_form_writer(RecordForm::kCsv, true);
  const auto json = make_form_writer(RecordForm::kJsonLines, true);
  std::string csv_text;
  std::string json_text;
  csv->begin(decoder.columns(), csv_text);
  json->begin(decoder.columns(), json_text);
  const std::size_t stride = std::max<std::size_t>(header->record_stride, 1);
  std::size_t at = header->header_length;
  for (uint32_t n = 1; n <= header->record_count && at + stride <= table.size(); ++n) {
    decoder.decode(table.subspan(at, stride));
    at += stride;
    json_text.clear();
    json->record(n, decoder, json_text);
    const nlohmann::json line = nlohmann::json::parse(json_text);
    FUZZ_CHECK(line.is_object() && line.size() == decoder.columns().size() + 2);
    csv_text.clear();
    csv->record(n, decoder, csv_text);
    FUZZ_CHECK(!csv_text.empty() && csv_text.back() == '\n');
  }
  return 0;
}
