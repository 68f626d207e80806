#pragma once
// The result of every raster entry point: premultiplied RGBA8 pixels.

#include <cstdint>
#include <vector>

namespace folimo::render {

struct Rendered {
  std::vector<uint8_t> rgba;  // row-major, top row first, R G B A premultiplied
  uint32_t width = 0;
  uint32_t height = 0;

  // The PNG file (RGBA, straight alpha); empty when encoding failed.
  std::vector<uint8_t> to_png() const;
};

// The log target of the raster renderer.
inline constexpr const char* kLogTarget = "folimo_render";

}  // namespace folimo::render
