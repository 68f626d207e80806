#include "image/image.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "fmt/format.h"
#include "image/codecs.h"

namespace folimo::image {

namespace {
bool starts_with(std::span<const uint8_t> b, std::string_view magic, size_t at = 0) {
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}
}  // namespace

std::optional<Format> guess_format(std::span<const uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return Format::png;
  if (starts_with(b, "\xff\xd8\xff"sv)) return Format::jpeg;
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return Format::gif;
  if (starts_with(b, "BM"sv)) return Format::bmp;
  if (starts_with(b, "II*\0"sv) || starts_with(b, "MM\0*"sv) || starts_with(b, "II+\0"sv) || starts_with(b, "MM\0+"sv))
    return Format::tiff;
  if (starts_with(b, "RIFF"sv) && starts_with(b, "WEBP"sv, 8)) return Format::webp;
  return std::nullopt;
}

std::string Error::message() const {
  switch (kind) {
    case ErrorKind::unknown_format:
      return "unrecognised picture format";
    case ErrorKind::too_large:
      return detail.empty() ? "the picture is too large" : fmt::format("the picture is too large: {}", detail);
    case ErrorKind::unsupported:
      return fmt::format("unsupported picture: {}", detail);
    case ErrorKind::corrupt:
      break;
  }
  return fmt::format("corrupt picture: {}", detail);
}

namespace detail {
std::optional<Error> check_size(uint64_t width, uint64_t height, const Limits& limits) {
  if (width == 0 || height == 0) return corrupt("it has no pixels");
  uint64_t max_w = std::min(limits.max_width, kMaxSide), max_h = std::min(limits.max_height, kMaxSide);
  if (width > max_w || height > max_h) return Error{ErrorKind::too_large, fmt::format("{} x {} pixels", width, height)};
  uint64_t bytes = width * height * 4;  // at most 65535^2 * 4, no overflow
  if (bytes > limits.max_bytes) return Error{ErrorKind::too_large, fmt::format("{} x {} pixels", width, height)};
  return std::nullopt;
}

std::optional<Error> allocate(Image& out, uint64_t width, uint64_t height, const Limits& limits) {
  if (auto e = check_size(width, height, limits)) return e;
  uint64_t bytes = width * height * 4;
  try {
    out.rgba.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return Error{ErrorKind::too_large, "out of memory"};
  }
  out.width = uint32_t(width);
  out.height = uint32_t(height);
  return std::nullopt;
}
}  // namespace detail

std::expected<Image, Error> decode(std::span<const uint8_t> bytes, const Limits& limits) {
  auto format = guess_format(bytes);
  if (!format) return std::unexpected(Error{ErrorKind::unknown_format, {}});
  Image out;
  std::optional<Error> err;
  try {
    switch (*format) {
      case Format::png:
        err = detail::decode_png(bytes, limits, out);
        break;
      case Format::jpeg:
        err = detail::decode_jpeg(bytes, limits, out);
        break;
      case Format::gif:
        err = detail::decode_gif(bytes, limits, out);
        break;
      case Format::bmp:
        err = detail::decode_bmp(bytes, limits, out);
        break;
      case Format::tiff:
        err = detail::decode_tiff(bytes, limits, out);
        break;
      case Format::webp:
        err = detail::decode_webp(bytes, limits, out);
        break;
    }
  } catch (const std::bad_alloc&) {
    err = Error{ErrorKind::too_large, "out of memory"};
  } catch (const std::exception& e) {
    err = Error{ErrorKind::corrupt, e.what()};
  }
  if (err) return std::unexpected(std::move(*err));
  return out;
}

}  // namespace folimo::image
