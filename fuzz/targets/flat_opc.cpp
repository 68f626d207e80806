// Flat OPC packages read into documents.
#include "docx/flat.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(flat_opc) {
  (void)folimo::docx::flat::read(folimo::fuzz::text(data, size));
  return 0;
}
