#pragma once
// Small helpers every reader and writer of the flow model shares: colours as
// style sheets write them, pictures with a sensible shown size, bounded
// decoding, MIME types, data: URIs, Base64, percent-decoding and the
// monospace test. Failures give nothing, never an error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/props_color.h"
#include "formats/model/flow.h"
#include "image/image.h"

namespace folimo::formats::model {

inline constexpr float kMaxImgWidth = 468;
inline constexpr float kMaxImgHeight = 1584;
inline constexpr float kMinImgSide = 1;
inline constexpr float kPtPerPx = 0.75f;
inline constexpr float kUnknownImgSide = 72;
inline constexpr uint64_t kMaxDecodeBytes = 536'870'912;

// "#abc", "#aabbcc", "rgb(…)", "rgba(…)" or one of the basic colour names.
std::optional<doc::Rgb> parse_color(std::string_view text);

// The short name of a PNG, JPEG, GIF, WebP or BMP picture from its first bytes.
std::optional<std::string_view> sniff_format(std::span<const uint8_t> bytes);

// A picture of one of the five formats, sized from the given width and
// height (each counts when positive and finite) or from its pixels.
std::optional<Img> make_img(std::vector<uint8_t> bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt);
std::optional<Img> make_img(SharedBytes bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt);

// The pixels, with at most 512 MiB allocated; nothing on any failure.
std::optional<image::Image> decode_bounded(std::span<const uint8_t> bytes);

// MIME type of a format name (case-sensitive).
std::string_view mime_of(std::string_view format);

// The payload of a data: URI.
std::optional<std::vector<uint8_t>> data_uri(std::string_view text);

// Standard alphabet with padding, no line breaks.
std::string base64_encode(std::span<const uint8_t> bytes);
// Lenient: both alphabets, white space skipped, the first "=" ends it.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

// "%XX" becomes the byte; everything else, "+" included, is copied.
std::vector<uint8_t> percent_decode(std::string_view text);

// Whether a font family is monospaced by its name.
bool is_mono(std::string_view family);

}  // namespace folimo::formats::model
