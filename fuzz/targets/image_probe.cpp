// Picture probing: the format and the header's dimensions.
#include "image/image.h"
#include "image/probe.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(image_probe) {
  std::span<const uint8_t> bytes(data, size);
  (void)folimo::image::guess_format(bytes);
  (void)folimo::image::dimensions(bytes);
  return 0;
}
