// The table services: ten work areas (A to J) that each hold at most one open dBASE III
// table, the scratch structure table made from the current table's fields, and walking
// an open table's records. Only a table's header is read when it is opened; records are
// read one at a time, and only when a field value is asked for (the scratch table, small
// and this run's own, is read whole at once).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "dbf/structure_records.h"

namespace tabscope {

class Tables {
 public:
  Tables();
  ~Tables();  // closes every table and erases the scratch table this run made
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  // Opens `name` read-only into the current work area, closing what was open there;
  // ".DBF" is added to a name without extension. A table with a memo field also needs
  // its memo file. A file that is not a dBASE III table stays unopened and gives ok.
  // Failures: a DOS error with the file's name; "field type" for a bad type letter.
  // After a failure the area is empty.
  Status use(const std::string& name);
  // Opens the scratch table this run made (copy_structure) into the current work area,
  // as use does, but through the descriptor it was written with, read whole at once:
  // never by its name, which another file may have taken meanwhile. "no dbf" when there
  // is none.
  Status use_scratch();

  // Selects a work area by letter ('A' to 'J', either case); any other letter changes
  // nothing.
  void select(char letter);

  // The current table's record count from its header; 0 when none is open.
  int64_t reccount() const;

  // Writes the scratch table (TEMP.DBF, or TEMP1.DBF, TEMP2.DBF ... when that name is
  // taken; never over an existing file; mode 0600) with one record per field of the
  // current table, and keeps the descriptor it wrote with until it is erased (see
  // use_scratch); the current table stays current. Fails with "no dbf" when no table is
  // open, and with a DOS error (leaving no partial file) when it cannot be written.
  Status copy_structure();
  // The name of the scratch table this run made and has not erased, or "".
  const std::string& scratch_name() const;
  // Erases the scratch table, but only if its name still refers to the file this run
  // made; a missing file is no error. A new copy_structure erases the previous one first.
  void erase_scratch();

  // Record navigation on the current table (all no-ops when none is open).
  bool eof() const;
  int64_t recno() const;  // reccount + 1 at end of file
  void go(int64_t record);
  void go_top() { go(1); }
  void skip(int64_t n);  // past the last record is end of file; before the first is 1

  // The current record's field, by name (either case), read from the file when asked.
  // Character fields come as stored, blank-padded; numeric fields as the whole number
  // they begin with. "" / 0 at end of file, for an unknown field, or when the record
  // cannot be read.
  std::string field_text(std::string_view field) const;
  int64_t field_number(std::string_view field) const;
  // Every record of the current table as a structure table's (see structure_records);
  // none when no table is open.
  std::vector<StructureRecord> structure_records() const;

  // Closes the current work area.
  void close();
  // Closes every work area and selects area 1.
  void close_all();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int current_ = 1;
};

}  // namespace tabscope
