// The document's JSON form read back into a document.
#include "doc/json/document_json.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(doc_json) {
  (void)folimo::doc::document_from_text(folimo::fuzz::text(data, size));
  return 0;
}
