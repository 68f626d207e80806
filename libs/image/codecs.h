#pragma once
// The decoders behind image::decode. Each fills `out` and returns an error
// text on failure; sizes go through allocate before any pixel allocation.

#include <optional>

#include "image/image.h"

namespace folimo::image::detail {

// Checks width x height against the limits.
std::optional<Error> check_size(uint64_t width, uint64_t height, const Limits& limits);
// Checks width x height against the limits and sizes out.rgba for them.
std::optional<Error> allocate(Image& out, uint64_t width, uint64_t height, const Limits& limits);

std::optional<Error> decode_png(std::span<const uint8_t> bytes, const Limits& limits, Image& out);
std::optional<Error> decode_jpeg(std::span<const uint8_t> bytes, const Limits& limits, Image& out);
std::optional<Error> decode_gif(std::span<const uint8_t> bytes, const Limits& limits, Image& out);
std::optional<Error> decode_bmp(std::span<const uint8_t> bytes, const Limits& limits, Image& out);
std::optional<Error> decode_tiff(std::span<const uint8_t> bytes, const Limits& limits, Image& out);
std::optional<Error> decode_webp(std::span<const uint8_t> bytes, const Limits& limits, Image& out);

inline Error corrupt(std::string detail) { return Error{ErrorKind::corrupt, std::move(detail)}; }
inline Error unsupported(std::string detail) { return Error{ErrorKind::unsupported, std::move(detail)}; }

}  // namespace folimo::image::detail
