// PNG writing through libpng's simplified interface, which reports its
// errors in the image record instead of jumping.
#include <png.h>

#include <cstring>

#include "image/encode.h"

namespace folimo::image {

std::expected<std::vector<uint8_t>, std::string> encode_png(uint32_t width, uint32_t height,
                                                            std::span<const uint8_t> rgba) {
  if (width == 0 || height == 0) return std::unexpected(std::string("image has no pixels"));
  if (uint64_t(width) * height * 4 != rgba.size()) return std::unexpected(std::string("pixel buffer size mismatch"));
  if (width > 0x7fffffffu / 4) return std::unexpected(std::string("image too wide"));
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = width;
  img.height = height;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    return std::unexpected(msg);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    return std::unexpected(msg);
  }
  out.resize(size);
  return out;
}

}  // namespace folimo::image
