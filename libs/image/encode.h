#pragma once
// Picture encoding: straight RGBA8 pixels into a PNG file.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace folimo::image {

// The PNG file of width x height straight RGBA8 pixels (exactly width *
// height * 4 bytes), or the encoder's error text.
std::expected<std::vector<uint8_t>, std::string> encode_png(uint32_t width, uint32_t height,
                                                            std::span<const uint8_t> rgba);

}  // namespace folimo::image
