// The whole Word package read, zip and all.
#include "docx/entry.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(docx_read) {
  (void)folimo::docx::read_with_password(folimo::fuzz::text(data, size), std::nullopt);
  return 0;
}
