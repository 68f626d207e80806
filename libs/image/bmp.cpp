// Windows bitmaps, read by our own code: uncompressed 1, 4, 8, 16, 24 and
// 32 bits per pixel and bit-field masks. Compressed forms are refused.
#include <array>
#include <bit>
#include <cstring>

#include "fmt/format.h"
#include "image/codecs.h"

namespace folimo::image::detail {

namespace {
constexpr uint32_t kRgb = 0, kBitfields = 3;

uint32_t u16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t u32(std::span<const uint8_t> b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// One colour channel under a contiguous mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  static std::optional<Channel> of(uint32_t mask) {
    if (mask == 0) return Channel{};
    int shift = std::countr_zero(mask);
    uint32_t max = mask >> shift;
    if ((max & (max + 1)) != 0) return std::nullopt;  // holes in the mask
    return Channel{mask, shift, max};
  }
  uint8_t get(uint32_t v, uint8_t absent) const {
    if (!mask) return absent;
    return uint8_t((uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
  }
};
}  // namespace

std::optional<Error> decode_bmp(std::span<const uint8_t> b, const Limits& limits, Image& out) {
  if (b.size() < 18) return corrupt("truncated BMP header");
  uint32_t offset = u32(b, 10), hsize = u32(b, 14);
  if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 108 && hsize != 124)
    return unsupported(fmt::format("BMP header of {} bytes", hsize));
  if (b.size() < 14 + uint64_t(hsize)) return corrupt("truncated BMP header");
  int64_t width, height;
  uint32_t bpp, compression = kRgb, colours = 0;
  if (hsize == 12) {
    width = u16(b, 18);
    height = int16_t(u16(b, 20));
    bpp = u16(b, 24);
  } else {
    width = int32_t(u32(b, 18));
    height = int32_t(u32(b, 22));
    bpp = u16(b, 28);
    compression = u32(b, 30);
    colours = u32(b, 46);
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) return corrupt("BMP without pixels");
  if (compression != kRgb && compression != kBitfields)
    return unsupported(fmt::format("compressed BMP (method {})", compression));
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return unsupported(fmt::format("BMP with {} bits per pixel", bpp));
  if (compression == kBitfields && bpp != 16 && bpp != 32) return corrupt("bit fields need 16 or 32 bits per pixel");

  // Masks: after a 40-byte header, inside the longer ones.
  size_t after_header = 14 + hsize;
  uint32_t rm = 0, gm = 0, bm = 0, am = 0;
  if (compression == kBitfields) {
    size_t at = 14 + 40;
    if (hsize == 40) {
      if (b.size() < after_header + 12) return corrupt("truncated BMP masks");
      after_header += 12;
    }
    rm = u32(b, at), gm = u32(b, at + 4), bm = u32(b, at + 8);
    if (hsize >= 56) am = u32(b, at + 12);
  } else if (bpp == 16) {
    rm = 0x7c00, gm = 0x03e0, bm = 0x001f;
  } else if (bpp >= 24) {
    rm = 0xff0000, gm = 0x00ff00, bm = 0x0000ff;
  }
  auto cr = Channel::of(rm), cg = Channel::of(gm), cb = Channel::of(bm), ca = Channel::of(am);
  if (!cr || !cg || !cb || !ca) return corrupt("BMP colour masks with holes");

  std::vector<std::array<uint8_t, 4>> palette;
  if (bpp <= 8) {
    uint64_t count = colours ? colours : (1u << bpp);
    if (count > (1u << bpp)) return corrupt("BMP palette too long");
    size_t entry = hsize == 12 ? 3 : 4;
    if (b.size() < after_header + count * entry) return corrupt("truncated BMP palette");
    for (uint64_t i = 0; i < count; ++i) {
      size_t at = after_header + i * entry;
      palette.push_back({b[at + 2], b[at + 1], b[at], 255});
    }
  }

  if (auto e = check_size(uint64_t(width), uint64_t(height), limits)) return e;
  uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  if (offset > b.size() || (b.size() - offset) / stride < uint64_t(height)) return corrupt("truncated BMP pixels");
  if (auto e = allocate(out, uint64_t(width), uint64_t(height), limits)) return e;
  out.alpha = ca->mask != 0;
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = b.data() + offset + (top_down ? y : out.height - 1 - y) * stride;
    uint8_t* dst = out.rgba.data() + size_t(y) * out.width * 4;
    for (uint32_t x = 0; x < out.width; ++x, dst += 4) {
      if (bpp <= 8) {
        uint32_t bit = x * bpp;
        uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx >= palette.size()) return corrupt("BMP colour index outside the palette");
        std::memcpy(dst, palette[idx].data(), 4);
        continue;
      }
      uint32_t v = 0;
      const uint8_t* p = row + size_t(x) * (bpp / 8);
      for (uint32_t k = 0; k < bpp / 8; ++k) v |= uint32_t(p[k]) << (8 * k);
      dst[0] = cr->get(v, 0), dst[1] = cg->get(v, 0), dst[2] = cb->get(v, 0), dst[3] = ca->get(v, 255);
    }
  }
  return std::nullopt;
}

}  // namespace folimo::image::detail
