#include "program/summary.h"

#include "base/number_text.h"
#include "dbf/table_header.h"
#include "report/display.h"
#include "report/header.h"
#include "report/layout.h"
#include "runtime/error_report.h"

namespace tabscope {

namespace {

void write_piece(Screen& screen, int col, const ColorString& color, const std::string& text) {
  screen.set_color(color);
  screen.say(kBot, col, text);
}

void summary_line(Screen& screen, const ColorScheme& scheme, const Summary& s) {
  write_piece(screen, 1, scheme.c_cyan, "Bytes Used: ");
  write_piece(screen, 13, scheme.c_red, number_text(s.total, 4));
  write_piece(screen, 17, scheme.c_magenta, " Plus");
  write_piece(screen, 23, scheme.c_red, number_text(s.mtotal, 3));
  write_piece(screen, 26, scheme.c_magenta, " Memo Bytes");
  write_piece(screen, 40, scheme.c_white, number_text(s.trec, 6));
  write_piece(screen, 46, scheme.c_yellow, " Records");
}

// The record length (every field but the memo fields, and the deletion flag) and the
// memo fields' bytes, summed over the records of the structure table.
RecordBytes structure_bytes(std::span<const StructureRecord> records) {
  RecordBytes bytes;
  for (const StructureRecord& r : records) {
    (is_memo_type(Dialect::kDbase3, r.field_type) ? bytes.memo : bytes.used) +=
        field_size(r.field_type, r.field_len, r.field_dec);
  }
  return bytes;
}

}  // namespace

Summary structure_summary(Screen& screen, Keyboard& keyboard, Tables& tables,
                          const std::string& fname, const ColorScheme& scheme) {
  // A failed service's status goes to the error report under the statement's number.
  auto check = [&](int statement, const Status& status) {
    report_error(screen, keyboard, kProcName, statement, status);
  };
  Summary s;
  check(kStatementUse, tables.use(fname));
  s.trec = tables.reccount();
  check(kStatementCopyStructure, tables.copy_structure());
  tables.select('B');
  // After an ignored failure of the copy there is no scratch table to open.
  if (!tables.scratch_name().empty()) {
    check(kStatementUseScratch, tables.use_scratch());
  }
  s.tfields = tables.reccount();
  // The structure table is read once, for the listing and the totals alike.
  const std::vector<StructureRecord> records = tables.structure_records();
  screen.clear();
  header(screen, fname, s.tfields, scheme);
  display(screen, keyboard, records, scheme);
  const RecordBytes bytes = structure_bytes(records);
  s.total = bytes.used;
  s.mtotal = bytes.memo;
  summary_line(screen, scheme, s);
  tables.close();
  tables.erase_scratch();
  return s;
}

}  // namespace tabscope
