// Spreadsheet sources for mail merge (XLSX, ODS, XLS): sheets and rows.
#include "formats/sheet.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(sheet) {
  std::string_view bytes = folimo::fuzz::text(data, size);
  if (!folimo::formats::sheet::detect(bytes)) return 0;
  (void)folimo::formats::sheet::sheet_names(bytes);
  auto rows = folimo::formats::sheet::read_rows(bytes, folimo::formats::sheet::SheetChoice::index(0));
  if (rows && !rows->rows.empty()) (void)folimo::formats::sheet::field_names(rows->rows.front());
  return 0;
}
