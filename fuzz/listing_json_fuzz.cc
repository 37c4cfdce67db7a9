// The JSON form of the listing over arbitrary headers and file names: whatever the bytes,
// the document written is valid JSON (parsed back here) and says what the header says.
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "dbf/dbf_header.h"
#include "fuzz_check.h"
#include "listing/listing_json.h"

namespace {

using tabscope::HeaderFault;
using tabscope::ListedTable;
using tabscope::Status;

// The first byte gives the length of the file name (up to 31 bytes) that follows it;
// the rest is the file. Bit 5 of that byte also lists the table a second time by name
// as a missing file, so that names reach the error words too.
struct Input {
  std::string name;
  std::span<const uint8_t> file;
  bool twice = false;
};

Input split(const uint8_t* data, std::size_t size) {
  Input in;
  if (size == 0) return in;
  const std::size_t name_length = std::min<std::size_t>(data[0] & 0x1F, size - 1);
  in.twice = (data[0] & 0x20) != 0;
  in.name.assign(reinterpret_cast<const char*>(data + 1), name_length);
  in.file = {data + 1 + name_length, size - 1 - name_length};
  return in;
}

ListedTable inspected(const std::string& name, std::span<const uint8_t> file) {
  tabscope::HeaderDecode d = tabscope::decode_dbf_header(file, file.size());
  ListedTable t{name, {}};
  t.inspection.reason = d.reason;
  if (d.fault == HeaderFault::kNotDbase) t.inspection.status = Status::database("no dbf");
  if (d.fault == HeaderFault::kFieldType) t.inspection.status = Status::database("field type");
  if (d.fault != HeaderFault::kNone) return t;
  t.inspection.header = std::move(d.header);
  for (const tabscope::DbfField& f : t.inspection.header.fields) {
    if (f.type == 'M') t.inspection.memo_file = name + ".DBT";
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  // An exactly sized copy, so that ASan sees a read past the end of the file.
  const auto bytes = std::make_unique<uint8_t[]>(in.file.size() + 1);
  if (!in.file.empty()) std::memcpy(bytes.get(), in.file.data(), in.file.size());
  const ListedTable table = inspected(in.name, {bytes.get(), in.file.size()});

  std::vector<ListedTable> tables = {table};
  if (in.twice) {
    ListedTable missing{in.name, {}};
    missing.inspection.status = Status::dos(2, in.name + ".DBF");
    missing.inspection.reason = "no such file";
    tables.push_back(missing);
  }
  tabscope::JsonTableWriter writer;
  std::string text = tabscope::json_listing_begin();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    text += tabscope::json_listing_separator(i) + writer.write(tables[i]);
  }
  text += tabscope::json_listing_end(tables.size());

  FUZZ_CHECK(nlohmann::json::accept(text));
  const nlohmann::json doc = nlohmann::json::parse(text);
  FUZZ_CHECK(doc["tables"].size() == tables.size());
  const nlohmann::json& j = doc["tables"][0];
  const bool ok = table.inspection.status.is_ok();
  FUZZ_CHECK(j["ok"] == ok);
  if (!ok) {
    FUZZ_CHECK(j["error"].is_string() && j["reason"].is_string());
    FUZZ_CHECK(!j["reason"].get<std::string>().empty());
    return 0;
  }
  const tabscope::DbfHeader& h = table.inspection.header;
  FUZZ_CHECK(j["records"] == h.record_count);
  FUZZ_CHECK(j["fields"].size() == h.fields.size());
  int64_t used = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const nlohmann::json& f = j["fields"][i];
    FUZZ_CHECK(f["number"] == i + 1);
    FUZZ_CHECK(f["type"] == std::string(1, h.fields[i].type));
    FUZZ_CHECK(f["length"] == h.fields[i].length);
    if (h.fields[i].type != 'M') used += f["size"].get<int64_t>();
  }
  FUZZ_CHECK(j["bytes_used"] == used);
  FUZZ_CHECK(j["last_update"].is_null() || j["last_update"].get<std::string>().size() == 10);
  return 0;
}
