// PNG through libpng's simplified interface, which catches libpng's errors
// (its longjmp) itself and reports them in the image record.
#include <png.h>

#include <cstring>

#include "image/codecs.h"

namespace folimo::image::detail {

std::optional<Error> decode_png(std::span<const uint8_t> bytes, const Limits& limits, Image& out) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return corrupt(img.message);
  out.alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (auto err = allocate(out, img.width, img.height, limits)) {
    png_image_free(&img);
    return err;
  }
  img.format = PNG_FORMAT_RGBA;
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    return corrupt(msg);
  }
  return std::nullopt;
}

}  // namespace folimo::image::detail
