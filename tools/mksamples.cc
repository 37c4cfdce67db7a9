// mksamples DIR: makes the demo folder of sample tables with the project's own writer: a
// small table with every field type and its memo file, and tables of 25, 45 and 120
// fields with business and map-data names, a few records each.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbf/dbf_writer.h"
#include "support/dbf_fixture.h"

namespace {

using tabscope::DbfField;
using tabscope::DbfRecord;

// One table to generate: write_sample() uses the name for both files and the memo texts, and fills
// the fields by type. The fields are held by value, so main() can mix the constant lists with the
// one parcel_fields() builds.
struct Sample {
  const char* file;  // without extension
  std::vector<DbfField> fields;
  int records;
};

// sample_value() puts record + 1 in the month of a date, so a count above 12 would give months
// that don't exist.
constexpr int kDemoRecords = 5;

// These seven fields reach each of the five branches of sample_value(). The one-column scene in
// tools/screenshots.cc is titled for seven fields, so its title has to follow a change here.
const std::vector<DbfField> kContacts = {
    {"NAME", 'C', 24, 0},  {"COMPANY", 'C', 30, 0},  {"CITY", 'C', 18, 0},  {"BALANCE", 'N', 10, 2},
    {"ACTIVE", 'L', 1, 0}, {"LAST_CALL", 'D', 8, 0}, {"NOTES", 'M', 10, 0},
};

// The REMARKS memo field is what makes write_sample() produce ORDERS.DBT. The error-report scene
// in tools/screenshots.cc removes that file and throws if it isn't there.
const std::vector<DbfField> kOrders = {
    {"ORDER_NO", 'N', 8, 0},   {"ORDER_DATE", 'D', 8, 0}, {"CUST_ID", 'C', 8, 0},
    {"CUST_NAME", 'C', 30, 0}, {"CONTACT", 'C', 25, 0},   {"PHONE", 'C', 14, 0},
    {"SHIP_ADDR", 'C', 30, 0}, {"SHIP_CITY", 'C', 20, 0}, {"SHIP_STATE", 'C', 2, 0},
    {"SHIP_ZIP", 'C', 10, 0},  {"SHIP_VIA", 'C', 10, 0},  {"SHIP_DATE", 'D', 8, 0},
    {"PART_NO", 'C', 12, 0},   {"DESCRIPT", 'C', 30, 0},  {"QTY", 'N', 6, 0},
    {"UNIT_PRICE", 'N', 9, 2}, {"DISCOUNT", 'N', 5, 2},   {"TAX_RATE", 'N', 5, 3},
    {"FREIGHT", 'N', 8, 2},    {"TOTAL", 'N', 11, 2},     {"PAID", 'L', 1, 0},
    {"PAY_DATE", 'D', 8, 0},   {"SALES_REP", 'C', 3, 0},  {"REGION", 'C', 4, 0},
    {"REMARKS", 'M', 10, 0},
};

// The longest names here, such as MIDDLE_INI and EMERG_PHON, have ten characters, the most a dBASE
// field name can have.
const std::vector<DbfField> kEmployees = {
    {"EMP_ID", 'C', 6, 0},      {"LAST_NAME", 'C', 20, 0},  {"FIRST_NAME", 'C', 15, 0},
    {"MIDDLE_INI", 'C', 1, 0},  {"TITLE", 'C', 25, 0},      {"DEPT", 'C', 20, 0},
    {"DEPT_CODE", 'C', 4, 0},   {"MANAGER_ID", 'C', 6, 0},  {"HIRE_DATE", 'D', 8, 0},
    {"BIRTH_DATE", 'D', 8, 0},  {"TERM_DATE", 'D', 8, 0},   {"SSN", 'C', 11, 0},
    {"ADDRESS1", 'C', 30, 0},   {"ADDRESS2", 'C', 30, 0},   {"CITY", 'C', 20, 0},
    {"STATE", 'C', 2, 0},       {"ZIP", 'C', 10, 0},        {"COUNTRY", 'C', 3, 0},
    {"HOME_PHONE", 'C', 14, 0}, {"WORK_PHONE", 'C', 14, 0}, {"EXTENSION", 'C', 5, 0},
    {"EMAIL", 'C', 40, 0},      {"SALARY", 'N', 10, 2},     {"HOURLY", 'N', 7, 2},
    {"BONUS", 'N', 9, 2},       {"COMMISSION", 'N', 5, 2},  {"EXEMPT", 'L', 1, 0},
    {"FULL_TIME", 'L', 1, 0},   {"VAC_DAYS", 'N', 3, 0},    {"SICK_DAYS", 'N', 3, 0},
    {"VAC_TAKEN", 'N', 5, 1},   {"SICK_TAKEN", 'N', 5, 1},  {"REVIEW_DT", 'D', 8, 0},
    {"RATING", 'N', 1, 0},      {"PAY_GRADE", 'C', 2, 0},   {"SHIFT", 'C', 1, 0},
    {"UNION_MBR", 'L', 1, 0},   {"BADGE_NO", 'C', 6, 0},    {"PARKING", 'C', 4, 0},
    {"EMERG_NAME", 'C', 25, 0}, {"EMERG_PHON", 'C', 14, 0}, {"HEALTH_PLN", 'C', 4, 0},
    {"DENTAL", 'L', 1, 0},      {"RETIRE_PCT", 'N', 4, 1},  {"REVIEWS", 'M', 10, 0},
};

// A county parcel layer as map software exports it.
std::vector<DbfField> parcel_fields() {
  // PARCEL_ID has to stay first: the three-columns scene in tools/screenshots.cc looks for it as
  // field 1. This list holds 108 fields; the ten yearly columns and the two inspection fields
  // below bring the table to the 120 that scene's title gives.
  std::vector<DbfField> f = {
      {"PARCEL_ID", 'C', 14, 0},  {"APN", 'C', 12, 0},        {"MAP_BOOK", 'C', 4, 0},
      {"MAP_PAGE", 'C', 4, 0},    {"BLOCK", 'C', 5, 0},       {"LOT", 'C', 5, 0},
      {"SUBDIV", 'C', 40, 0},     {"TRACT", 'C', 8, 0},       {"ZONING", 'C', 8, 0},
      {"ZONE_DESC", 'C', 40, 0},  {"LAND_USE", 'C', 30, 0},   {"LU_CODE", 'C', 4, 0},
      {"ACRES", 'N', 12, 4},      {"SQ_FT", 'N', 12, 0},      {"FRONTAGE", 'N', 9, 2},
      {"DEPTH", 'N', 9, 2},       {"SHAPE_AREA", 'N', 19, 8}, {"SHAPE_LEN", 'N', 19, 8},
      {"CENTROID_X", 'N', 19, 8}, {"CENTROID_Y", 'N', 19, 8}, {"LONGITUDE", 'N', 12, 7},
      {"LATITUDE", 'N', 12, 7},   {"OWNER1", 'C', 40, 0},     {"OWNER2", 'C', 40, 0},
      {"OWN_ADDR", 'C', 40, 0},   {"OWN_CITY", 'C', 25, 0},   {"OWN_STATE", 'C', 2, 0},
      {"OWN_ZIP", 'C', 10, 0},    {"OWN_CNTRY", 'C', 3, 0},   {"SITUS_NO", 'C', 8, 0},
      {"SITUS_DIR", 'C', 2, 0},   {"SITUS_ST", 'C', 30, 0},   {"SITUS_SUF", 'C', 4, 0},
      {"SITUS_UNIT", 'C', 6, 0},  {"SITUS_CITY", 'C', 25, 0}, {"SITUS_ZIP", 'C', 10, 0},
      {"SALE_DATE", 'D', 8, 0},   {"SALE_PRICE", 'N', 12, 0}, {"SALE_TYPE", 'C', 2, 0},
      {"DEED_BOOK", 'C', 6, 0},   {"DEED_PAGE", 'C', 6, 0},   {"INSTR_NO", 'C', 12, 0},
      {"PREV_OWNER", 'C', 40, 0}, {"YEAR_BUILT", 'N', 4, 0},  {"EFF_YEAR", 'N', 4, 0},
      {"BEDROOMS", 'N', 2, 0},    {"BATHS", 'N', 4, 1},       {"STORIES", 'N', 4, 1},
      {"BLDG_SQFT", 'N', 8, 0},   {"BLDG_CLASS", 'C', 4, 0},  {"CONDITION", 'C', 10, 0},
      {"ROOF_TYPE", 'C', 12, 0},  {"HEAT_TYPE", 'C', 12, 0},  {"COOLING", 'L', 1, 0},
      {"GARAGE", 'C', 10, 0},     {"GARAGE_SF", 'N', 6, 0},   {"POOL", 'L', 1, 0},
      {"BASEMENT", 'L', 1, 0},    {"FIREPLACES", 'N', 2, 0},  {"UNITS", 'N', 4, 0},
      {"LAND_VAL", 'N', 12, 0},   {"IMPR_VAL", 'N', 12, 0},   {"TOTAL_VAL", 'N', 12, 0},
      {"EXEMPT_VAL", 'N', 12, 0}, {"TAXABLE", 'N', 12, 0},    {"TAX_AMT", 'N', 11, 2},
      {"TAX_YEAR", 'N', 4, 0},    {"TAX_DIST", 'C', 6, 0},    {"TAX_STATUS", 'C', 10, 0},
      {"HOMESTEAD", 'L', 1, 0},   {"SCHOOL_DST", 'C', 6, 0},  {"FIRE_DIST", 'C', 6, 0},
      {"WATER_DIST", 'C', 6, 0},  {"SEWER_DIST", 'C', 6, 0},  {"UTIL_PROV", 'C', 20, 0},
      {"FLOOD_ZONE", 'C', 6, 0},  {"FEMA_PANEL", 'C', 11, 0}, {"FIRM_DATE", 'D', 8, 0},
      {"ELEV_FT", 'N', 8, 2},     {"SLOPE_PCT", 'N', 5, 1},   {"SOIL_TYPE", 'C', 10, 0},
      {"WETLAND", 'L', 1, 0},     {"HISTORIC", 'L', 1, 0},    {"CENSUS_TR", 'C', 11, 0},
      {"CENSUS_BLK", 'C', 15, 0}, {"WARD", 'C', 3, 0},        {"PRECINCT", 'C', 6, 0},
      {"COUNCIL_D", 'C', 3, 0},   {"NBHD_CODE", 'C', 6, 0},   {"NBHD_NAME", 'C', 30, 0},
      {"PLAN_AREA", 'C', 20, 0},  {"URBAN_GRW", 'L', 1, 0},   {"ANNEX_DATE", 'D', 8, 0},
      {"MUNI", 'C', 25, 0},       {"COUNTY", 'C', 20, 0},     {"FIPS", 'C', 5, 0},
      {"PERMIT_NO", 'C', 12, 0},  {"PERMIT_DT", 'D', 8, 0},   {"CODE_VIOL", 'L', 1, 0},
      {"EASEMENT", 'C', 20, 0},   {"RIGHT_WAY", 'N', 8, 2},   {"ACCESS", 'C', 10, 0},
      {"ROAD_TYPE", 'C', 12, 0},  {"DATA_SRC", 'C', 20, 0},   {"EDIT_DATE", 'D', 8, 0},
      {"EDITOR", 'C', 12, 0},     {"GLOBALID", 'C', 38, 0},   {"OBJECTID", 'N', 10, 0},
  };
  // Assessment history, as the yearly columns such layers carry.
  for (int year = 15; year <= 24; ++year) {
    // Gives ASSESS_15 to ASSESS_24. With two-digit years the names have nine characters, within
    // the ten a dBASE field name may have.
    f.push_back({"ASSESS_" + std::to_string(year), 'N', 12, 0});
  }
  f.push_back({"LAST_INSP", 'D', 8, 0});
  f.push_back({"INSP_NOTES", 'M', 10, 0});
  return f;
}

// Makes the text of one field from its type and the zero-based record number, so repeated runs
// give the same values. The text is returned at its natural length, without padding or cutting to
// the field's width. Only a memo field uses memo_block.
std::string sample_value(const DbfField& field, int record, uint32_t memo_block) {
  switch (field.type) {
    case 'N':
      // Records 0 and 4 give 17.5 and 417.5 with decimals, 1 and 13 without. There is a single
      // decimal digit whatever number of decimals the field declares.
      return field.decimals ? std::to_string(100 * record + 17) + ".5"
                            : std::to_string(record * 3 + 1);
    case 'L':
      return record % 2 ? "F" : "T";
    case 'D':
      // A date is eight digits, YYYYMMDD: record 0 gives 20240115. The zero is added up to record
      // 8, which is month 09; from record 9 on the month has two digits by itself.
      return "2024" + std::string(record < 9 ? "0" : "") + std::to_string(record + 1) + "15";
    case 'M':
      // A memo field holds no text of its own, only the number of the block in the .DBT file where
      // its memo starts.
      return std::to_string(memo_block);
    default:
      return field.name + " " + std::to_string(record + 1);
  }
}

// Turns the DOS error number of a failed Status into words for write()'s message. Codes without a
// case of their own get the general text.
const char* reason(int dos_code) {
  switch (dos_code) {
    case 2:
    case 3:
      return "no such directory";
    case 5:
      return "permission denied";
    case 29:
      return "no space left or file too large";
    case 80:
      return "file exists";
    default:
      return "write failed";
  }
}

// Reports a failure on stderr itself, with the path, so callers only pass the false on and print
// nothing more.
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  const tabscope::Status s = tabscope::test::write_new_file(path, bytes);
  if (s.is_ok()) return true;
  std::fprintf(stderr, "mksamples: cannot write %s: %s\n", path.c_str(), reason(s.dos_code()));
  return false;
}

// Writes the table and, when it has memo fields, its memo file with one memo per record.
bool write_sample(const std::string& dir, const Sample& sample) {
  // The memos are made for every table, with or without a memo field, because the loop below reads
  // blocks[r] for each field it fills.
  std::vector<std::string> memos;
  for (int r = 0; r < sample.records; ++r) {
    memos.push_back("Memo of record " + std::to_string(r + 1) + " of " + sample.file + ".");
  }
  // The block numbers and the memo file must come from the same list, or the numbers stored in the
  // records would point at the wrong memos.
  const std::vector<uint32_t> blocks = tabscope::test::dbt_blocks(memos);
  const std::vector<uint8_t> dbt = tabscope::test::encode_dbt(memos);
  bool has_memo = false;
  std::vector<DbfRecord> records(sample.records);
  for (int r = 0; r < sample.records; ++r) {
    for (const DbfField& f : sample.fields) {
      // Values are added in the order of sample.fields, the same list encode_dbf() gets, so each
      // one lines up with its field. Two memo fields in one record would share one memo.
      records[r].push_back(sample_value(f, r, blocks[r]));
      has_memo = has_memo || f.type == 'M';
    }
  }
  const std::string base = dir + "/" + sample.file;
  // The table goes first; if it can't be written, the memo file isn't attempted. The extensions
  // are in capitals, and tools/screenshots.cc looks the files up by exactly these names.
  if (!write(base + ".DBF", tabscope::encode_dbf(sample.fields, records))) return false;
  return !has_memo || write(base + ".DBT", dbt);
}

}  // namespace

int main(int argc, char** argv) {
  // An empty DIR counts as wrong usage, which exits with 2; a failure while working exits with 1.
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: mksamples DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct stat st {};
  // A folder that already exists is accepted, and so is a link to one, since stat() follows links.
  // mkdir() makes only the last part of the path, so a missing parent is an error.
  if (::mkdir(dir.c_str(), 0755) != 0 &&
      !(errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    // If errno is still EEXIST here, the path exists but is no folder, so "Not a directory" is
    // printed instead of "File exists". A failed stat() has put its own error in errno.
    std::fprintf(stderr, "mksamples: cannot make %s: %s\n", dir.c_str(),
                 std::strerror(errno == EEXIST ? ENOTDIR : errno));
    return 1;
  }
  const Sample samples[] = {
      {"CONTACTS", kContacts, kDemoRecords},
      {"ORDERS", kOrders, kDemoRecords},
      {"EMPLOYEE", kEmployees, kDemoRecords},
      {"PARCELS", parcel_fields(), kDemoRecords},
  };
  // Stops at the first failure and leaves the tables already written in place. The exit status
  // matters to make_samples() in tools/screenshots.cc, which throws unless it is 0.
  for (const Sample& s : samples) {
    if (!write_sample(dir, s)) return 1;
  }
  return 0;
}
