#pragma once
// A lossless JBIG2 page (ITU-T T.88) in the embedded form that PDF's
// JBIG2Decode filter reads: one page-information segment and one immediate
// lossless generic region covering the page, template 0, arithmetic (MQ) coded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nuwrite_jbig2 {

// A 1-bit image: rows of ceil(width / 8) bytes, most significant bit first, 1 black.
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rows;
  uint32_t stride() const { return (width + 7) / 8; }
  int pixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return (rows[static_cast<size_t>(y) * stride() + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
  }
};

// The bitmap of a binary PBM (P4) file; an error text when it is not one.
bool read_pbm(std::string_view bytes, Bitmap& out, std::string& error);

// The two segments of the page.
std::string encode_page(const Bitmap& image);

// The arithmetic-coded generic region data alone.
std::vector<uint8_t> encode_generic(const Bitmap& image);

}  // namespace nuwrite_jbig2
