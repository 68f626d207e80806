#include "render/rendered.h"

#include <algorithm>
#include <limits>

#include "base/log.h"
#include "image/encode.h"

namespace folimo::render {

std::vector<uint8_t> Rendered::to_png() const {
  std::vector<uint8_t> px = rgba;
  for (size_t i = 0; i + 4 <= px.size(); i += 4) {
    uint32_t a = px[i + 3];
    if (a == 0 || a == 255) continue;
    for (size_t c = 0; c < 3; ++c) px[i + c] = uint8_t(std::min<uint32_t>(255, (px[i + c] * 255u + a / 2) / a));
  }
  uint64_t row = uint64_t(width) * 4;
  if (height != 0 && row > std::numeric_limits<uint64_t>::max() / height) {
    base::log::error(kLogTarget, fmt::format("PNG encode: bad size {}\u00d7{}", width, height));
    return {};
  }
  uint64_t size = row * height;
  if (size > px.max_size()) {
    base::log::error(kLogTarget, fmt::format("PNG encode: bad size {}\u00d7{}", width, height));
    return {};
  }
  px.resize(size_t(size), 0);
  auto png = image::encode_png(width, height, px);
  if (!png) {
    base::log::error(kLogTarget, fmt::format("PNG encode: {}", png.error()));
    return {};
  }
  return std::move(*png);
}

}  // namespace folimo::render
