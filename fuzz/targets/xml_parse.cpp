// The XML element tree with namespace scoping.
#include "docx/xml.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(xml_parse) {
  (void)folimo::docx::xml::parse_ns(folimo::fuzz::text(data, size));
  return 0;
}
