#pragma once
// Header-only reading of a picture's pixel size, so that callers can refuse
// oversized pictures before anything is decoded.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace folimo::image {

// (width, height) from the header of a PNG, JPEG, GIF, BMP, TIFF or WebP
// picture; none when the format is unknown or the header unreadable.
std::optional<std::pair<uint32_t, uint32_t>> dimensions(std::span<const uint8_t> bytes);

}  // namespace folimo::image
