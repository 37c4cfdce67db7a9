// Checking a table's records: each record handed to the record decoder, and what it says
// of the record's flag byte and of each value tallied (see record_tally.h). Bytes in,
// the tally out; reading the file is table_check.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dbf/code_page.h"
#include "dbf/record_decoder.h"
#include "dbf/table_header.h"
#include "records/record_tally.h"

namespace tabscope {

// The code the tally keeps for a decoder's problem code, or nothing for one it does not
// know.
std::optional<RecordCode> record_code_of(std::string_view code);

// How the deep check judges the text of a table in `encoding`.
TallyEncoding tally_encoding(const TableEncoding& encoding);

class RecordChecker {
 public:
  // Checks records laid out as `header` says (not owned; it must outlive the checker),
  // decoded by `decoder` (not owned), which must keep text as stored (see
  // RecordDecoder::keep_text_as_stored), its text judged by `encoding`.
  RecordChecker(const TableHeader& header, RecordDecoder& decoder, TallyEncoding encoding);

  // Checks the whole records in `block`, `stride` bytes each, numbered on from the last
  // record checked (the first is 1).
  void check(std::span<const uint8_t> block, std::size_t stride);

  // What the records checked hold (see RecordTally::finish).
  RecordCheck finish() { return tally_.finish(); }

 private:
  void check_record(std::span<const uint8_t> record);
  bool chars_ascii(std::span<const uint8_t> record) const;

  const TableHeader& header_;
  RecordDecoder& decoder_;
  RecordTally tally_;
  uint64_t number_ = 0;  // of the last record checked
  // What each column of the decoder is to the tally: typed (N, F, D, L: its values
  // counted), C (skipped by the decoder, its bytes looked at for the encoding where they
  // lie), other text (V, memo text: looked at as decoded, that is as stored), or other.
  enum class Kind : uint8_t { kTyped, kChar, kText, kOther };
  struct Column {
    std::size_t field;
    Kind kind;
    std::size_t offset;  // in the record, and size: the field's
    std::size_t size;
  };
  std::vector<Column> columns_;
  // The C columns' bytes, neighbours joined (offset, size): a record whose runs are all
  // ASCII has no C value the tally need look at, which is most records of most tables.
  std::vector<std::pair<std::size_t, std::size_t>> char_runs_;
};

}  // namespace tabscope
