// RTF documents read through the format hub.
#include "formats/formats.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(rtf) {
  (void)folimo::formats::import("rtf", folimo::fuzz::text(data, size));
  return 0;
}
