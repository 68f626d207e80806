// HTML pages read through the format hub.
#include "formats/formats.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(html) {
  (void)folimo::formats::import("html", folimo::fuzz::text(data, size));
  return 0;
}
