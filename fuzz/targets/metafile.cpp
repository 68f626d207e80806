// WMF and EMF pictures played into their vector model.
#include "metafile/metafile.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(metafile) {
  (void)folimo::metafile::parse(std::span<const uint8_t>(data, size));
  return 0;
}
