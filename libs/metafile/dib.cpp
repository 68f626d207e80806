#include "metafile/dib.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "metafile/bytes.h"

namespace folimo::metafile::dib {

std::optional<Header> Header::read(std::span<const uint8_t> b) {
  if (b.size() < 36) return std::nullopt;
  Header h;
  h.size = bytes::u32(b, 0);
  int32_t w = bytes::i32(b, 4), ht = bytes::i32(b, 8);
  h.bits = bytes::u16(b, 14);
  uint32_t compression = bytes::u32(b, 16);
  if (h.size < 40 || w <= 0 || ht == 0) return std::nullopt;
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return std::nullopt;
  if (!(compression == 0 || (compression == 3 && b.size() >= 52))) return std::nullopt;
  h.width = static_cast<uint32_t>(w);
  h.top_down = ht < 0;
  h.height = ht < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(ht)) : static_cast<uint32_t>(ht);
  if (compression == 3) {
    h.red = bytes::u32(b, 40), h.green = bytes::u32(b, 44), h.blue = bytes::u32(b, 48);
  } else if (h.bits == 16) {
    h.red = 0x7c00, h.green = 0x03e0, h.blue = 0x001f;
  } else {
    h.red = 0xff0000, h.green = 0x00ff00, h.blue = 0x0000ff;
  }
  h.table_offset = h.size + ((h.size == 40 && compression == 3) ? 12 : 0);
  uint32_t used = bytes::u32(b, 32);
  if (h.bits > 8)
    h.colours = std::min<uint32_t>(used, 256);
  else
    h.colours = (used != 0 && used <= (1u << h.bits)) ? used : (1u << h.bits);
  return h;
}

namespace {

uint8_t channel(uint32_t v, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint64_t max = mask >> shift;
  uint64_t c = (v & mask) >> shift;
  return static_cast<uint8_t>((c * 255 + max / 2) / max);
}

int64_t sat_add(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

}  // namespace

std::optional<Decoded> decode_clip(std::span<const uint8_t> hb, std::span<const uint8_t> bits, bool alpha, int64_t sx,
                                   int64_t sy, int64_t sw, int64_t sh, double dx, double dy, double dw, double dh) {
  auto h = Header::read(hb);
  if (!h) return std::nullopt;
  uint64_t pixels = uint64_t{h->width} * h->height;
  if (pixels < 1 || pixels > kMaxPixels) return std::nullopt;
  uint64_t stride = ((uint64_t{h->width} * h->bits + 31) / 8) & ~uint64_t{3};
  if (bits.size() < stride * h->height) return std::nullopt;
  if (hb.size() < uint64_t{h->table_offset} + 4ull * h->colours) return std::nullopt;
  int64_t W = h->width, H = h->height;
  if (sw < 1 || sh < 1) sx = 0, sy = 0, sw = W, sh = H;
  if (!h->top_down) sy = sat_add(sat_add(H, -sy), -sh);
  int64_t x0 = std::max<int64_t>(sx, 0), x1 = std::min(sat_add(sx, sw), W);
  int64_t y0 = std::max<int64_t>(sy, 0), y1 = std::min(sat_add(sy, sh), H);
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  Decoded out;
  out.width = static_cast<uint32_t>(x1 - x0);
  out.height = static_cast<uint32_t>(y1 - y0);
  out.rgba.resize(uint64_t{out.width} * out.height * 4);
  auto table = hb.subspan(h->table_offset);
  size_t o = 0;
  for (int64_t r = y0; r < y1; ++r) {
    uint64_t row = static_cast<uint64_t>(h->top_down ? r : H - 1 - r) * stride;
    for (int64_t c = x0; c < x1; ++c) {
      uint8_t R = 0, G = 0, B = 0, A = 255;
      switch (h->bits) {
        case 1:
        case 4:
        case 8: {
          uint64_t idx;
          if (h->bits == 1)
            idx = (bits[row + c / 8] >> (7 - c % 8)) & 1;
          else if (h->bits == 4)
            idx = (c % 2 == 0) ? bits[row + c / 2] >> 4 : bits[row + c / 2] & 0xF;
          else
            idx = bits[row + c];
          if (idx < h->colours) {
            B = table[4 * idx], G = table[4 * idx + 1], R = table[4 * idx + 2];
          }
          break;
        }
        case 16: {
          uint32_t v = bytes::u16(bits, row + 2 * c);
          R = channel(v, h->red), G = channel(v, h->green), B = channel(v, h->blue);
          break;
        }
        case 24:
          B = bits[row + 3 * c], G = bits[row + 3 * c + 1], R = bits[row + 3 * c + 2];
          break;
        default: {
          uint32_t v = bytes::u32(bits, row + 4 * c);
          R = channel(v, h->red), G = channel(v, h->green), B = channel(v, h->blue);
          if (alpha) A = static_cast<uint8_t>(v >> 24);
          break;
        }
      }
      out.rgba[o++] = R, out.rgba[o++] = G, out.rgba[o++] = B, out.rgba[o++] = A;
    }
  }
  double qx = dw / static_cast<double>(sw), qy = dh / static_cast<double>(sh);
  out.x = dx + static_cast<double>(x0 - sx) * qx;
  out.y = dy + static_cast<double>(y0 - sy) * qy;
  out.w = out.width * qx;
  out.h = out.height * qy;
  return out;
}

void prepare(Decoded& img, uint64_t mode) {
  auto& p = img.rgba;
  if (mode & 1) {
    if (p.size() < 4) return;
    uint32_t c = (mode >> 8) & 0xFF;
    bool per_pixel = (mode >> 16) & 1;
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
      uint32_t a = p[i + 3];
      if (per_pixel && a >= 1 && a <= 254)
        for (int k = 0; k < 3; ++k)
          p[i + k] = static_cast<uint8_t>(std::min<uint32_t>(255, (a / 2 + p[i + k] * 255u) / a));
      p[i + 3] = static_cast<uint8_t>(a * c / 255);
    }
    return;
  }
  uint32_t rop = static_cast<uint32_t>(mode >> 32);
  for (size_t i = 0; i + 3 < p.size(); i += 4) {
    bool black = p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0;
    bool white = p[i] == 255 && p[i + 1] == 255 && p[i + 2] == 255;
    if (((rop == 0x660046 || rop == 0xee0086) && black) || (rop == 0x8800c6 && white)) p[i + 3] = 0;
  }
}

void flip(Decoded& img, bool horizontal, bool vertical) {
  if (img.width == 0 || img.height == 0) return;
  size_t stride = size_t{img.width} * 4;
  if (horizontal)
    for (size_t r = 0; r < img.height; ++r)
      for (size_t a = 0, b = img.width - 1; a < b; ++a, --b)
        std::swap_ranges(img.rgba.begin() + r * stride + 4 * a, img.rgba.begin() + r * stride + 4 * a + 4,
                         img.rgba.begin() + r * stride + 4 * b);
  if (vertical)
    for (size_t r = 0; r < img.height / 2; ++r)
      std::swap_ranges(img.rgba.begin() + r * stride, img.rgba.begin() + (r + 1) * stride,
                       img.rgba.begin() + (img.height - 1 - r) * stride);
}

}  // namespace folimo::metafile::dib
