#pragma once
// Picture decoding: the format guessed from the content, the pixels as
// straight (not premultiplied) 8-bit RGBA, bounded in size so that a hostile
// file can never make us allocate without limit.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace folimo::image {

inline constexpr uint32_t kMaxSide = 65535;
inline constexpr uint64_t kMaxDecodedBytes = 536870912;  // 512 MiB of pixels

enum class Format : uint8_t { png, jpeg, gif, bmp, tiff, webp };

// The format named by the first bytes, if any.
std::optional<Format> guess_format(std::span<const uint8_t> bytes);

struct Limits {
  uint32_t max_width = kMaxSide;   // capped at kMaxSide
  uint32_t max_height = kMaxSide;  // capped at kMaxSide
  uint64_t max_bytes = kMaxDecodedBytes;
};

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  bool alpha = false;         // the source carries transparency (an alpha channel or a transparent colour)
};

enum class ErrorKind : uint8_t { unknown_format, too_large, unsupported, corrupt };

struct Error {
  ErrorKind kind = ErrorKind::corrupt;
  std::string detail;
  std::string message() const;
};

// Decodes a PNG, JPEG, GIF (its first frame), BMP, TIFF or WebP picture.
std::expected<Image, Error> decode(std::span<const uint8_t> bytes, const Limits& limits = {});

}  // namespace folimo::image
