// The JSON Lines form of the records (see record_forms.h), written with RapidJSON.
#pragma once

#include <string>

#include "base/json_writer.h"
#include "records/record_forms.h"

namespace tabscope {

class JsonLinesForm final : public RecordFormWriter {
 public:
  explicit JsonLinesForm(bool deleted) : deleted_(deleted) {}
  void begin(const std::vector<RecordColumn>& columns, std::string& out) override;
  void record(uint64_t number, const RecordDecoder& decoder, std::string& out) override;

 private:
  bool deleted_;
  std::vector<RecordColumn> columns_;
  rapidjson::StringBuffer buffer_;
};

}  // namespace tabscope
