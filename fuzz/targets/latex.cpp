// LaTeX documents read through the format hub.
#include "formats/formats.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(latex) {
  (void)folimo::formats::import("tex", folimo::fuzz::text(data, size));
  return 0;
}
