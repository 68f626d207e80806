// Markdown documents read through the format hub.
#include "formats/formats.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(markdown) {
  (void)folimo::formats::import("md", folimo::fuzz::text(data, size));
  return 0;
}
