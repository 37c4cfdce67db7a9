// The CSV form of the records (see record_forms.h).
#pragma once

#include <string>
#include <string_view>

#include "records/record_forms.h"

namespace tabscope {

// `field` appended to `out` as one CSV field: as it is, or in double quotes with its
// quotes doubled when it holds a comma, a quote, CR or LF.
void append_csv_field(std::string_view field, std::string& out);

class CsvForm final : public RecordFormWriter {
 public:
  explicit CsvForm(bool deleted) : deleted_(deleted) {}
  void begin(const std::vector<RecordColumn>& columns, std::string& out) override;
  void record(uint64_t number, const RecordDecoder& decoder, std::string& out) override;

 private:
  bool deleted_;
};

}  // namespace tabscope
