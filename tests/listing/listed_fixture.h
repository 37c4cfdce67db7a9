// Listed tables made by hand for the tests of the listing's forms: one that could be
// read, from a dBASE III header (its names in code page 437), and one that could not,
// with the report's status and a reason; and a table's JSON object read back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "dbf/code_page.h"
#include "dbf/dbf_writer.h"
#include "listing/listed_table.h"
#include "listing/listing_json.h"
#include "support/dbf_fixture.h"

namespace tabscope::test {

// The field of the listing that a dBASE III descriptor is, stored as `stored`.
inline TableField table_field(const DbfField& f, const std::string& stored, int64_t offset) {
  TableField t;
  t.stored_name = stored;
  t.type = f.type;
  t.length = f.length;
  t.decimals_byte = f.decimals;
  t.size = field_width(f);
  t.decimals = f.type == 'C' || f.type == 'N' ? f.decimals : 0;
  t.offset = offset;
  return t;
}

inline ListedTable readable_table(std::string file, const ScreensView& h) {
  ListedTable t{std::move(file), {}};
  TableHeader& th = t.survey.header;
  th.version = h.version;
  th.dialect = dialect_of(h.version).value_or(Dialect::kDbase3);
  th.last_update = h.last_update;
  th.record_count = h.record_count;
  th.header_length = h.header_length;
  th.record_length = h.record_length;
  th.terminated = th.length_fits = true;
  t.survey.encoding = {"cp437", EncodingSource::kDefault};
  int64_t offset = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const std::string& stored = i < h.stored_names.size() ? h.stored_names[i] : h.fields[i].name;
    th.fields.push_back(table_field(h.fields[i], stored, offset));
    offset += th.fields.back().size;
    t.survey.names.push_back(decode_text(stored, "cp437"));
  }
  return t;
}

inline ListedTable unreadable_table(std::string file, Status status, std::string reason) {
  ListedTable t{std::move(file), {}};
  t.survey.status = status.because(std::move(reason));
  return t;
}

}  // namespace tabscope::test

namespace tabscope {

// The object that a writer of its own writes for `table`, parsed back with its keys in
// the order written.
inline nlohmann::ordered_json table_json(const ListedTable& table) {
  return nlohmann::ordered_json::parse(JsonTableWriter().write(table));
}

}  // namespace tabscope
