// The listing over arbitrary headers of every dialect and arbitrary file names: whatever
// the bytes, the JSON document written is valid JSON (parsed back here) and says what the
// header says, and the text and check forms hold no control character but their line
// ends.
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "base/utf8.h"
#include "dbf/table_header.h"
#include "fuzz_check.h"
#include "listing/listing_json.h"
#include "listing/listing_text.h"

namespace {

using tabscope::ListedTable;
using tabscope::Status;

// The first byte gives the length of the file name (up to 31 bytes) that follows it;
// the rest is the file. Bit 5 of that byte also lists the table a second time by name
// as a missing file, so that names reach the error words too; bit 6 takes the name for
// the text of a .cpg file beside the table; bit 7 finds its memo file.
struct Input {
  std::string name;
  std::span<const uint8_t> file;
  bool twice = false;
  bool cpg = false;
  bool memo = false;
};

Input split(const uint8_t* data, std::size_t size) {
  Input in;
  if (size == 0) return in;
  const std::size_t name_length = std::min<std::size_t>(data[0] & 0x1F, size - 1);
  in.twice = (data[0] & 0x20) != 0;
  in.cpg = (data[0] & 0x40) != 0;
  in.memo = (data[0] & 0x80) != 0;
  in.name.assign(reinterpret_cast<const char*>(data + 1), name_length);
  in.file = {data + 1 + name_length, size - 1 - name_length};
  return in;
}

ListedTable surveyed(const Input& in, std::span<const uint8_t> file) {
  ListedTable t{in.name, {}};
  tabscope::Result<tabscope::TableHeader> d = tabscope::decode_table_header(file, file.size());
  if (!d.is_ok()) {
    t.survey.status = d.status();
    return t;
  }
  t.survey.header = std::move(*d);
  tabscope::MemoFacts memo;
  memo.name = in.name + ".DBT";
  Status memo_status;
  if (tabscope::has_memo_fields(t.survey.header)) {
    memo_status = in.memo ? Status::ok() : Status::dos(2, memo.name, "no memo file " + memo.name);
    if (in.memo) {
      // The file itself stands for the memo file's first bytes.
      memo.found = true;
      memo.size = file.size();
      memo.header = tabscope::decode_memo_header(file, t.survey.header.dialect);
      t.survey.memo_file = memo.name;
      t.survey.memo_header = memo.header;
    }
  }
  tabscope::CpgFile cpg;
  if (in.cpg) cpg.text = in.name;
  tabscope::finish_survey(t.survey, in.name, file.size(), cpg, memo, memo_status);
  return t;
}

// No byte of `text` below 20h but the newline, no 7Fh, no C1 control, valid UTF-8 apart
// from the file name's own bytes (which printable() keeps).
bool shown_safely(std::string_view text) {
  while (!text.empty()) {
    const tabscope::Utf8Decode d = tabscope::decode_utf8(text);
    const std::size_t length = d.kind == tabscope::Utf8Decode::kChar ? d.length : 1;
    if (d.kind == tabscope::Utf8Decode::kChar) {
      const char32_t c = d.code_point;
      if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F)) return false;
    } else if (static_cast<uint8_t>(text[0]) >= 0x80 && static_cast<uint8_t>(text[0]) <= 0x9F) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  // An exactly sized copy, so that ASan sees a read past the end of the file.
  const auto bytes = std::make_unique<uint8_t[]>(in.file.size() + 1);
  if (!in.file.empty()) std::memcpy(bytes.get(), in.file.data(), in.file.size());
  const ListedTable table = surveyed(in, {bytes.get(), in.file.size()});

  std::vector<ListedTable> tables = {table};
  if (in.twice) {
    ListedTable missing{in.name, {}};
    missing.survey.status = Status::dos(2, in.name + ".DBF", "no such file");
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
  FUZZ_CHECK(doc["format"] == 1);
  FUZZ_CHECK(doc["tables"].size() == tables.size());
  const nlohmann::json& j = doc["tables"][0];
  const bool ok = table.survey.status.is_ok();
  FUZZ_CHECK(j["ok"] == ok);
  // The name's bytes that are not UTF-8 come out as U+FFFD, one for each broken
  // sequence, as nlohmann's writer replaces them.
  const std::string replaced =
      nlohmann::json(in.name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  FUZZ_CHECK(j["file"] == nlohmann::json::parse(replaced));
  if (!ok) {
    FUZZ_CHECK(j["error"].is_string() && j["reason"].is_string());
    FUZZ_CHECK(!j["reason"].get<std::string>().empty());
    FUZZ_CHECK(shown_safely(tabscope::text_error_line(table)));
    return 0;
  }
  const tabscope::TableHeader& h = table.survey.header;
  FUZZ_CHECK(j["records"] == h.record_count);
  FUZZ_CHECK(j["fields"].size() == h.fields.size());
  FUZZ_CHECK(j["dialect"] == std::string(tabscope::dialect_name(h.dialect)));
  FUZZ_CHECK(j["viewable"] == j["view_error"].is_null());
  int64_t used = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const nlohmann::json& f = j["fields"][i];
    FUZZ_CHECK(f["number"] == i + 1);
    FUZZ_CHECK(f["length"] == h.fields[i].length);
    FUZZ_CHECK(f["size"] == h.fields[i].size);
    FUZZ_CHECK(f["name"].is_string() && f["flags"].is_array());
    if (!tabscope::is_memo_type(h.dialect, h.fields[i].type)) used += h.fields[i].size;
  }
  FUZZ_CHECK(j["bytes_used"] == used);
  for (const nlohmann::json& p : j["problems"]) {
    FUZZ_CHECK(p["code"].is_string() && !p["text"].get<std::string>().empty());
  }
  FUZZ_CHECK(j["last_update"].is_null() || j["last_update"].get<std::string>().size() == 10);
  const std::string listed = tabscope::text_table(table);
  FUZZ_CHECK(shown_safely(listed));
  FUZZ_CHECK(shown_safely(tabscope::check_lines(table)));
  FUZZ_CHECK(table.survey.problems.empty() == (listed.find("\n  problem: ") == std::string::npos));
  return 0;
}
