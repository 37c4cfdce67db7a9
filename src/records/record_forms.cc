/*
 * Chooses the writer for a form: any form other than kCsv gets the JSON Lines writer.
 */
#include "records/record_forms.h"

#include "records/csv_form.h"
#include "records/json_lines_form.h"

namespace tabscope {

std::unique_ptr<RecordFormWriter> make_form_writer(RecordForm form, bool deleted) {
  if (form == RecordForm::kCsv) return std::make_unique<CsvForm>(deleted);
  return std::make_unique<JsonLinesForm>(deleted);
}

}  // namespace tabscope
