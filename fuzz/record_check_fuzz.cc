// The deep check over arbitrary tables and memo files of every dialect: whatever the
// bytes, a header that lies about its records, lengths and offsets included, the check
// reads no byte outside them, ends, and what it tallies holds together; its lines and
// its JSON are written without a fault.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "dbf/memo_reader.h"
#include "dbf/record_decoder.h"
#include "dbf/table_header.h"
#include "fuzz_check.h"
#include "listing/listing_json.h"
#include "listing/listing_text.h"
#include "records/record_check.h"

namespace {

using namespace tabscope;

// The first two bytes (little-endian) give the table's length; the table follows, and
// the rest is its memo file. The third byte's low bits choose how its text is judged.
struct Input {
  std::span<const uint8_t> table;
  std::span<const uint8_t> memo;
  TableEncoding encoding;
};

Input split(const uint8_t* data, std::size_t size) {
  Input in;
  if (size < 3) return in;
  const std::size_t length = std::min<std::size_t>(data[0] | data[1] << 8, size - 3);
  static const TableEncoding kEncodings[] = {{"cp437", EncodingSource::kDefault},
                                             {"utf-8", EncodingSource::kCpg},
                                             {"cp1252", EncodingSource::kLanguageDriver}};
  in.encoding = kEncodings[data[2] % 3];
  in.table = {data + 3, length};
  in.memo = {data + 3 + length, size - 3 - length};
  return in;
}

void hold_together(const RecordCheck& c, const TableHeader& h) {
  FUZZ_CHECK(c.records_read <= h.record_count);
  FUZZ_CHECK(c.deleted_records <= c.records_read);
  for (const TalliedProblem& p : c.problems) {
    FUZZ_CHECK(p.count >= 1);
    FUZZ_CHECK(!p.records.empty() && p.records.size() <= 3 && p.records.size() <= p.count);
    for (std::size_t i = 0; i < p.records.size(); ++i) {
      FUZZ_CHECK(p.records[i] >= 1 && p.records[i] <= c.records_read);
      FUZZ_CHECK(i == 0 || p.records[i - 1] < p.records[i]);
    }
    FUZZ_CHECK(!p.field || *p.field < h.fields.size());
    FUZZ_CHECK(!p.text.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  Result<TableHeader> header = decode_table_header(in.table, in.table.size());
  if (!header.is_ok()) return 0;
  const SpanBytes memo_bytes(in.memo);
  MemoReader memo(memo_bytes, header->dialect, "T.DBT");
  RecordDecoder decoder(*header, in.encoding.name, in.memo.empty() ? nullptr : &memo);
  decoder.keep_text_as_stored();
  RecordChecker checker(*header, decoder, tally_encoding(in.encoding));
  // The records as the file holds them: the header's count, never past the bytes.
  const std::size_t stride = std::max<std::size_t>(header->record_stride, 1);
  const std::size_t start = std::min<std::size_t>(header->header_length, in.table.size());
  const std::size_t whole = (in.table.size() - start) / stride;
  const std::size_t count = std::min<std::size_t>(whole, header->record_count);
  checker.check(in.table.subspan(start, count * stride), stride);
  ListedTable t{"T.DBF", {}};
  t.survey.header = std::move(*header);
  t.survey.encoding = in.encoding;
  t.records = checker.finish();
  FUZZ_CHECK(t.records->records_read == count);
  hold_together(*t.records, t.survey.header);
  const std::string lines = check_lines(t) + text_table(t);
  FUZZ_CHECK(!lines.empty());
  FUZZ_CHECK(!JsonTableWriter().write(t).empty());
  return 0;
}
