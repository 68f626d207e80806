#pragma once
// Device-independent bitmaps carried by metafile records: decoded to
// straight RGBA, cut to a source rectangle, with the raster operations and
// alpha blending that change how they look.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace folimo::metafile::dib {

inline constexpr uint64_t kMaxPixels = 40'000'000;

struct Header {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t size = 0;
  uint32_t table_offset = 0;
  uint32_t colours = 0;
  uint32_t red = 0, green = 0, blue = 0;
  bool top_down = false;

  static std::optional<Header> read(std::span<const uint8_t> b);
};

struct Decoded {
  std::vector<uint8_t> rgba;
  uint32_t width = 0, height = 0;
  double x = 0, y = 0, w = 0, h = 0;  // the destination, adjusted to the cut-out
};

std::optional<Decoded> decode_clip(std::span<const uint8_t> header, std::span<const uint8_t> bits, bool alpha,
                                   int64_t sx, int64_t sy, int64_t sw, int64_t sh, double dx, double dy, double dw,
                                   double dh);
void prepare(Decoded& img, uint64_t mode);
void flip(Decoded& img, bool horizontal, bool vertical);

}  // namespace folimo::metafile::dib
