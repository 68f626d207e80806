// Picture decoding within limits small enough for the fuzzer's memory cap.
#include "image/image.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(image_decode) {
  folimo::image::Limits limits;
  limits.max_width = limits.max_height = 4096;
  limits.max_bytes = 64u << 20;
  (void)folimo::image::decode(std::span<const uint8_t>(data, size), limits);
  return 0;
}
