#include <webp/decode.h>

#include "image/codecs.h"

namespace folimo::image::detail {

std::optional<Error> decode_webp(std::span<const uint8_t> bytes, const Limits& limits, Image& out) {
  WebPBitstreamFeatures f;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &f) != VP8_STATUS_OK) return corrupt("bad WebP header");
  if (f.has_animation) return unsupported("animated WebP");
  if (auto err = allocate(out, uint32_t(f.width), uint32_t(f.height), limits)) return err;
  out.alpha = f.has_alpha != 0;
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.rgba.data(), out.rgba.size(), int(out.width) * 4))
    return corrupt("WebP data could not be decoded");
  return std::nullopt;
}

}  // namespace folimo::image::detail
