#include "image/probe.h"

#include <webp/decode.h>

#include <cstdlib>

#include "image/image.h"

namespace folimo::image {

namespace {

using Size = std::pair<uint32_t, uint32_t>;

uint32_t be16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t be32(std::span<const uint8_t> b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
uint32_t le16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at + 1]) << 8 | b[at]; }
uint32_t le32(std::span<const uint8_t> b, size_t at) { return le16(b, at + 2) << 16 | le16(b, at); }

std::optional<Size> png_size(std::span<const uint8_t> b) {
  if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  return Size{be32(b, 16), be32(b, 20)};
}

std::optional<Size> gif_size(std::span<const uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  return Size{le16(b, 6), le16(b, 8)};
}

std::optional<Size> bmp_size(std::span<const uint8_t> b) {
  if (b.size() < 18) return std::nullopt;
  uint32_t header = le32(b, 14);
  if (header == 12) {
    if (b.size() < 22) return std::nullopt;
    return Size{le16(b, 18), le16(b, 20)};
  }
  if (b.size() < 26) return std::nullopt;
  auto w = int32_t(le32(b, 18)), h = int32_t(le32(b, 22));
  if (w <= 0 || h == INT32_MIN) return std::nullopt;
  return Size{uint32_t(w), uint32_t(std::abs(h))};
}

std::optional<Size> jpeg_size(std::span<const uint8_t> b) {
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i >= b.size()) return std::nullopt;
    uint8_t m = b[i++];
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
    if (m == 0xD9 || m == 0xDA || i + 2 > b.size()) return std::nullopt;
    uint32_t len = be16(b, i);
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (i + 7 > b.size()) return std::nullopt;
      return Size{be16(b, i + 5), be16(b, i + 3)};
    }
    if (len < 2) return std::nullopt;
    i += len;
  }
  return std::nullopt;
}

std::optional<Size> tiff_size(std::span<const uint8_t> b) {
  // The classic header is 8 bytes and BigTIFF's 16; the signature alone is only 4.
  if (b.size() < 8) return std::nullopt;
  bool le = b[0] == 'I';
  auto u16 = [&](size_t at) { return le ? le16(b, at) : be16(b, at); };
  auto u32 = [&](size_t at) { return le ? le32(b, at) : be32(b, at); };
  auto u64 = [&](size_t at) {
    uint64_t lo = u32(at), hi = u32(at + 4);
    return le ? hi << 32 | lo : lo << 32 | hi;
  };
  bool big = u16(2) == 43;
  if (big && b.size() < 16) return std::nullopt;
  uint64_t ifd = big ? u64(8) : u32(4);
  size_t count_size = big ? 8 : 2, entry = big ? 20 : 12, value_at = big ? 12 : 8;
  if (ifd == 0 || ifd > b.size() || b.size() - ifd < count_size) return std::nullopt;
  uint64_t n = big ? u64(ifd) : u16(ifd);
  std::optional<uint32_t> w, h;
  for (uint64_t k = 0; k < n; ++k) {
    uint64_t at = ifd + count_size + k * entry;
    if (at + entry > b.size()) break;
    uint32_t tag = u16(at), type = u16(at + 2);
    if (tag != 256 && tag != 257) continue;
    uint32_t v = type == 3 ? u16(at + value_at) : type == 4 ? u32(at + value_at) : 0;
    (tag == 256 ? w : h) = v;
  }
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

std::optional<Size> webp_size(std::span<const uint8_t> b) {
  int w = 0, h = 0;
  if (!WebPGetInfo(b.data(), b.size(), &w, &h) || w <= 0 || h <= 0) return std::nullopt;
  return Size{uint32_t(w), uint32_t(h)};
}

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> dimensions(std::span<const uint8_t> bytes) {
  auto format = guess_format(bytes);
  if (!format) return std::nullopt;
  switch (*format) {
    case Format::png:
      return png_size(bytes);
    case Format::jpeg:
      return jpeg_size(bytes);
    case Format::gif:
      return gif_size(bytes);
    case Format::bmp:
      return bmp_size(bytes);
    case Format::tiff:
      return tiff_size(bytes);
    case Format::webp:
      return webp_size(bytes);
  }
  return std::nullopt;
}

}  // namespace folimo::image
