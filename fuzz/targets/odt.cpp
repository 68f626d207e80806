// OpenDocument text packages.
#include "formats/odt.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(odt) {
  (void)folimo::formats::odt::import(folimo::fuzz::text(data, size));
  return 0;
}
