// Structure tables for the report's tests, in a temporary working directory: made the
// way the summary makes them (a fixture table opened in area A, its structure copied,
// the copy opened in area B), or written record by record when a test needs values that
// no viewed table can yield.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbf/tables.h"
#include "support/dbf_fixture.h"

namespace tabscope::test {

// One record of a hand-written structure table.
struct StructureRow {
  std::string name;
  std::string type;
  int len;
  int dec;
};

class StructureTables {
 public:
  StructureTables() : cwd_(dir_.path()) {}

  // Views a table of `fields` as the summary does and leaves the structure table current
  // in area B of `tables`, on its first record; returns its record count, tfields.
  int64_t view(Tables& tables, const std::vector<FixtureField>& fields) {
    const std::string name = "VIEWED" + std::to_string(++tables_) + ".DBF";
    write_table(dir_.file(name), fields, 3);
    for (const FixtureField& f : fields) {
      if (f.type == 'M') {
        write_bytes(dir_.file(name.substr(0, name.size() - 4) + ".DBT"), test::encode_dbt({}));
        break;
      }
    }
    tables.select('A');
    require(tables.use(name));
    require(tables.copy_structure());
    const std::string scratch = tables.scratch_name();
    tables.select('B');
    require(tables.use(scratch));
    if (tables.reccount() != static_cast<int64_t>(fields.size())) {
      throw std::runtime_error("the structure table lacks fields");
    }
    return tables.reccount();
  }

  // Opens in area B a table shaped like a structure table but with `rows` as written
  // (FIELD_LEN four digits wide, so that lengths too wide for the line can be stored);
  // returns its record count.
  int64_t open_rows(Tables& tables, const std::vector<StructureRow>& rows) {
    const std::string name = "ROWS" + std::to_string(++tables_) + ".DBF";
    std::vector<DbfRecord> records;
    for (const StructureRow& r : rows) {
      records.push_back({r.name, r.type, std::to_string(r.len), std::to_string(r.dec)});
    }
    write_bytes(dir_.file(name), encode_dbf({{"FIELD_NAME", 'C', 10},
                                             {"FIELD_TYPE", 'C', 1},
                                             {"FIELD_LEN", 'N', 4},
                                             {"FIELD_DEC", 'N', 3}},
                                            records));
    tables.select('B');
    require(tables.use(name));
    return tables.reccount();
  }

 private:
  static void require(const Status& status) {
    if (!status.is_ok()) throw std::runtime_error("structure table: " + status.text());
  }

  TempDir dir_;
  ScopedChdir cwd_;
  int tables_ = 0;
};

// Fields of a table with `count` fields: every type in turn, names alternately of ten
// characters and short ones, lengths and decimals that differ from field to field.
inline std::vector<FixtureField> sample_fields(int count) {
  std::vector<FixtureField> fields;
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    const std::string name = n % 2 == 0
                                 ? std::string("ABCDEFGHIJ").substr(0, 10 - number.size()) + number
                                 : "F" + number;
    switch (n % 5) {
      case 0:
        fields.push_back({name, 'C', static_cast<uint8_t>(n), 0});
        break;
      case 1:
        fields.push_back({name, 'N', 12, static_cast<uint8_t>(n % 10)});
        break;
      case 2:
        fields.push_back({name, 'D', 8, 0});
        break;
      case 3:
        fields.push_back({name, 'L', 1, 0});
        break;
      default:
        fields.push_back({name, 'M', 10, 0});
        break;
    }
  }
  return fields;
}

}  // namespace tabscope::test
