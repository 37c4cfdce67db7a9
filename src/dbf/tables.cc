/*
 * Keeps ten numbered areas, each pairing an optional open table with a record position, and runs
 * the calls on whichever area `current_` names. Opening goes through put_table, which resets the
 * area before filling it, so the position starts at 1 again. Movement goes through go, which
 * bounds it, and field reads use the position left there. One scratch file serves all the areas:
 * copy_structure must make it before use_scratch can open it.
 */
#include "dbf/tables.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "dbf/scratch_table.h"
#include "dbf/table_file.h"
#include "dbf/table_lookup.h"

namespace tabscope {
namespace {

constexpr int kAreas = 10;

// `recno` runs from 1 to count() + 1, the last meaning end of file; an empty table starts there,
// since 1 is already past 0.
struct WorkArea {
  std::optional<TableFile> table;
  int64_t recno = 1;

  int64_t count() const { return table ? table->header().record_count : 0; }
};

// Makes `opened` the table of `area`, emptied first, and gives its status: a file that
// is not a dBASE III table leaves the area empty without an error.
Status put_table(WorkArea& area, Result<TableFile> opened) {
  // `opened` was built before this call, so the old table is let go only after the new open has
  // been tried; a failed open still empties the area.
  area = WorkArea{};
  if (opened.is_ok()) {
    area.table = std::move(*opened);
    return Status::ok();
  }
  const Status& s = opened.status();
  const bool no_dbf = s.kind() == ErrorKind::kDatabase && s.detail() == kNoDbf;
  return no_dbf ? Status::ok() : s;
}

}  // namespace

struct Tables::Impl {
  std::array<WorkArea, kAreas> areas;
  ScratchFile scratch;

  // Areas count from 1 and slots from 0, and nothing is checked here: select and close_all keep
  // `current_` within 1 to 10.
  WorkArea& at(int area) { return areas[area - 1]; }
  const WorkArea& at(int area) const { return areas[area - 1]; }
};

Tables::Tables() : impl_(std::make_unique<Impl>()) {}

Tables::~Tables() {
  close_all();
  erase_scratch();
}

Status Tables::use(const std::string& name) {
  return put_table(impl_->at(current_), TableFile::open(table_file_name(name)));
}

Status Tables::use_scratch() {
  const ScratchFile& scratch = impl_->scratch;
  WorkArea& area = impl_->at(current_);
  if (!scratch.fd.valid()) {
    area = WorkArea{};
    return Status::database(kNoDbf);
  }
  return put_table(area, TableFile::read_whole(scratch.fd.get(), scratch.name));
}

void Tables::select(char letter) {
  letter = ascii_upper(letter);
  // 'c' becomes 'C' and gives area 3. The area left keeps its table and record, so coming back
  // resumes there.
  if (letter >= 'A' && letter <= 'J') current_ = letter - 'A' + 1;
}

int64_t Tables::reccount() const {
  return impl_->at(current_).count();
}

Status Tables::copy_structure() {
  const WorkArea& area = impl_->at(current_);
  if (!area.table) return Status::database(kNoDbf);
  // One scratch table at a time: a new copy replaces the one left from before.
  erase_scratch();
  Result<ScratchFile> made = create_scratch_table(area.table->header().fields);
  if (!made.is_ok()) return made.status();
  impl_->scratch = std::move(*made);
  return Status::ok();
}

const std::string& Tables::scratch_name() const {
  return impl_->scratch.name;
}

void Tables::erase_scratch() {
  erase_scratch_table(impl_->scratch);
}

bool Tables::eof() const {
  const WorkArea& area = impl_->at(current_);
  return !area.table || area.recno > area.count();
}

int64_t Tables::recno() const {
  const WorkArea& area = impl_->at(current_);
  return area.table ? area.recno : 0;
}

void Tables::go(int64_t record) {
  WorkArea& area = impl_->at(current_);
  if (!area.table) return;
  // With 5 records, go(9) lands on 6, where eof() is true, and go(-2) lands on 1.
  area.recno = std::clamp<int64_t>(record, 1, area.count() + 1);
}

void Tables::skip(int64_t n) {
  WorkArea& area = impl_->at(current_);
  if (!area.table) return;
  // Both stay far inside int64_t: recno and the count are at most 2^32.
  const int64_t bounded = std::clamp<int64_t>(n, -(int64_t{1} << 40), int64_t{1} << 40);
  go(area.recno + bounded);
}

std::string Tables::field_text(std::string_view field) const {
  const WorkArea& area = impl_->at(current_);
  if (!area.table) return "";
  return area.table->read_field(area.recno, area.table->find_field(field));
}

int64_t Tables::field_number(std::string_view field) const {
  return leading_number(field_text(field));
}

std::vector<StructureRecord> Tables::structure_records() const {
  const WorkArea& area = impl_->at(current_);
  if (!area.table) return {};
  return tabscope::structure_records(*area.table);
}

void Tables::close() {
  impl_->at(current_) = WorkArea{};
}

void Tables::close_all() {
  for (WorkArea& area : impl_->areas) area = WorkArea{};
  current_ = 1;
}

}  // namespace tabscope
