#include "program/summary.h"

#include "base/number_text.h"
#include "report/display.h"
#include "report/header.h"
#include "report/layout.h"
#include "runtime/error_report.h"

namespace tabscope {

namespace {

// Shows a failed service's status in the error report under the statement's number.
void check(Session& s, int statement, const Status& status) {
  report_error(s.screen, s.keyboard, kProcName, statement, status);
}

bool is_memo(const std::string& type) {
  return type.rfind("M", 0) == 0;
}

void write_piece(Session& s, int col, const std::string& color, const std::string& text) {
  s.screen.set_color(color);
  s.screen.say(kBot, col, text);
}

void summary_line(Session& s) {
  write_piece(s, 1, s.scheme.c_cyan, "Bytes Used: ");
  write_piece(s, 13, s.scheme.c_red, number_text(s.total, 4));
  write_piece(s, 17, s.scheme.c_magenta, " Plus");
  write_piece(s, 23, s.scheme.c_red, number_text(s.mtotal, 3));
  write_piece(s, 26, s.scheme.c_magenta, " Memo Bytes");
  write_piece(s, 40, s.scheme.c_white, number_text(s.trec, 6));
  write_piece(s, 46, s.scheme.c_yellow, " Records");
}

void sum_totals(Session& s) {
  Tables& t = s.tables;
  s.mtotal = 0;
  for (t.go_top(); !t.eof(); t.skip(1)) {
    if (is_memo(t.field_text("FIELD_TYPE"))) s.mtotal += t.field_number("FIELD_LEN");
  }
  s.total = 0;
  for (t.go_top(); !t.eof(); t.skip(1)) {
    const std::string type = t.field_text("FIELD_TYPE");
    if (!is_memo(type)) {
      s.total += field_bytes(type, t.field_number("FIELD_LEN"), t.field_number("FIELD_DEC"));
    }
  }
  s.total += 1;
}

}  // namespace

int64_t field_bytes(const std::string& type, int64_t len, int64_t dec) {
  // A character field longer than 255 bytes keeps the high byte of its length in the
  // decimals; counting only the low byte would under-report the record length.
  return type.rfind("C", 0) == 0 ? len + 256 * dec : len;
}

void structure_summary(Session& s) {
  Tables& t = s.tables;
  check(s, kStatementUse, t.use(s.fname));
  s.trec = t.reccount();
  check(s, kStatementCopyStructure, t.copy_structure());
  t.select('B');
  // After an ignored failure of the copy there is no scratch table to open.
  if (!t.scratch_name().empty()) check(s, kStatementUseScratch, t.use(t.scratch_name()));
  s.tfields = t.reccount();
  s.clear();
  header(s.screen, s.fname, s.tfields, s.scheme);
  display(s.screen, s.keyboard, t, s.tfields, s.scheme);
  sum_totals(s);
  summary_line(s);
  t.close();
  t.erase_scratch();
}

}  // namespace tabscope
