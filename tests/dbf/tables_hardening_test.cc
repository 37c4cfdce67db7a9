// The table services on many random, often broken headers: every table either is
// refused the way its header calls for or yields a scratch table that gives back each of
// its fields unchanged, and nothing but the scratch table is ever written or left.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf_writer.h"
#include "dbf/table_header.h"
#include "dbf/tables.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::DbfOddities;
using test::encode_dbt;
using test::odd_dbf;
using test::ScopedChdir;
using test::TempDir;

constexpr int kTables = 400;

// A table header of random fields with random faults: odd name bytes, now and then a
// type letter that is not allowed, a missing or odd terminator, a wrong version or
// header length, or bytes cut off.
std::vector<uint8_t> random_table(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string types = pick(8) == 0 ? "CNLDMFBI0c" : "CNLDM";
  std::vector<std::array<uint8_t, kDbfDescriptorSize>> descriptors(pick(40));
  std::vector<DbfField> shape;
  for (auto& d : descriptors) {
    d = {};
    const int name_bytes = 1 + pick(11);
    for (int i = 0; i < name_bytes; ++i)
      d[i] = static_cast<uint8_t>(pick(4) == 0 ? rng() : 'A' + pick(26));
    d[11] = static_cast<uint8_t>(types[pick(static_cast<int>(types.size()))]);
    d[16] = static_cast<uint8_t>(rng());
    d[17] = static_cast<uint8_t>(pick(3) == 0 ? rng() : 0);
    shape.push_back({"F", 'C', 1, 0});
  }
  DbfOddities odd;
  odd.raw_descriptors = descriptors;
  if (pick(6) == 0) odd.terminator = pick(2) == 0 ? std::optional<uint8_t>() : uint8_t{0x0A};
  if (pick(10) == 0) odd.version = static_cast<uint8_t>(rng());
  if (pick(10) == 0) odd.header_length = static_cast<uint16_t>(rng());
  if (pick(4) == 0) odd.record_count = static_cast<uint32_t>(rng());
  std::vector<uint8_t> bytes = odd_dbf(shape, {}, odd);
  if (pick(10) == 0) bytes.resize(pick(static_cast<int>(bytes.size()) + 1));
  return bytes;
}

std::string padded(const std::string& name) {
  return name + std::string(10 - name.size(), ' ');
}

TEST(TablesOnRandomHeaders, RefuseAsTheHeaderSaysOrCopyEveryField) {
  TempDir dir;
  ScopedChdir in(dir.path());
  test::write_bytes("X.DBT", encode_dbt({"memo"}));
  std::mt19937 rng(20240501);
  for (int n = 0; n < kTables; ++n) {
    SCOPED_TRACE("table " + std::to_string(n));
    const std::vector<uint8_t> bytes = random_table(rng);
    std::filesystem::remove("X.DBF");
    test::write_bytes("X.DBF", bytes);
    const test::ScreensView want = test::screens_view(bytes, bytes.size());

    Tables tables;
    const Status opened = tables.use("X.DBF");
    if (want.fault == test::HeaderFault::kFieldType) {
      EXPECT_EQ(opened.text(), "Database error field type");
      EXPECT_FALSE(test::has_table(tables));
      continue;
    }
    ASSERT_TRUE(opened.is_ok()) << opened.text();
    if (want.fault == test::HeaderFault::kNotDbase) {
      EXPECT_FALSE(test::has_table(tables));
      EXPECT_EQ(tables.copy_structure().text(), "Database error no dbf");
      continue;
    }
    ASSERT_TRUE(test::has_table(tables));
    EXPECT_EQ(tables.reccount(), want.record_count);
    ASSERT_TRUE(tables.copy_structure().is_ok());
    ASSERT_EQ(tables.scratch_name(), "TEMP.DBF");
    tables.select('B');
    ASSERT_TRUE(tables.use("TEMP.DBF").is_ok());
    ASSERT_EQ(tables.reccount(), static_cast<int64_t>(want.fields.size()));
    for (const DbfField& f : want.fields) {
      const bool has_decimals = f.type == 'C' || f.type == 'N';
      EXPECT_EQ(tables.field_text("FIELD_NAME"), padded(f.name));
      EXPECT_EQ(tables.field_text("FIELD_TYPE"), std::string(1, f.type));
      EXPECT_EQ(tables.field_number("FIELD_LEN"), f.length);
      EXPECT_EQ(tables.field_number("FIELD_DEC"), has_decimals ? f.decimals : 0);
      tables.skip(1);
    }
    EXPECT_TRUE(tables.eof());
    tables.close();
    tables.erase_scratch();
    EXPECT_FALSE(std::filesystem::exists("TEMP.DBF"));
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"X.DBF", "X.DBT"}));
}

}  // namespace
}  // namespace tabscope
