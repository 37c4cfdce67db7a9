// The two forms the records are written in, one writer each over the record decoder's
// values: CSV (RFC 4180 quoting, LF line ends, a header row of the column names, null
// as an empty field) and JSON Lines (one object per record, `_record` its number from 1,
// the values typed). With deleted records shown, `_deleted` (true or false) comes first
// in CSV and after `_record` in JSON. Each appends to a text the caller owns and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/record_decoder.h"

namespace tabscope {

enum class RecordForm { kCsv, kJsonLines };

class RecordFormWriter {
 public:
  virtual ~RecordFormWriter() = default;
  // What comes before the first record (CSV: the header row), appended to `out`.
  virtual void begin(const std::vector<RecordColumn>& columns, std::string& out) = 0;
  // The record `decoder` decoded last, number `number` (from 1) of the file.
  virtual void record(uint64_t number, const RecordDecoder& decoder, std::string& out) = 0;
};

// A writer of `form`; `deleted`: the records carry `_deleted`.
std::unique_ptr<RecordFormWriter> make_form_writer(RecordForm form, bool deleted);

}  // namespace tabscope
