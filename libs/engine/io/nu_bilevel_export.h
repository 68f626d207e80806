#pragma once
// Black-and-white PDF export: every page a 1-bit image at 300 dpi, compressed
// losslessly with JBIG2 by an external encoder program, in a small PDF built
// object by object. Every resource the export uses is bounded.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.h"

namespace folimo::engine::io::nu_bilevel_export {

inline constexpr float kScale = 300.0f / 72.0f;
inline constexpr uint32_t kLuminanceThreshold = 127'500;  // of 299 R + 587 G + 114 B

// The bounds of one export.
struct Limits {
  size_t max_pages = 100;
  uint32_t max_side = 10'000;
  uint64_t max_page_pixels = 40'000'000;
  uint64_t max_total_pixels = 500'000'000;
  uint64_t max_rgba_bytes = 160'000'000;
  std::chrono::milliseconds export_time{300'000};
  std::chrono::milliseconds encoder_time{30'000};
  uint64_t max_encoded_page = 67'108'864;
  uint64_t max_pdf = 268'435'456;
  std::chrono::milliseconds poll{20};
};

// The PDF bytes of the document, or a sentence saying why not.
std::expected<std::string, std::string> export_(const doc::Document& doc, bool markup, bool comments,
                                                const std::filesystem::path& encoder, const Limits& limits = {});

// The encoder program: set once by the host from its own settings (never by
// automation or a document); by default the nuwrite-jbig2 installed beside
// the running program.
bool set_encoder_path(std::filesystem::path path);
std::filesystem::path encoder_path();

// A raster pixel (premultiplied RGBA) laid over white is black below the threshold.
bool is_black(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Rows of ceil(width / 8) bytes, most significant bit first, 1 for black.
std::vector<uint8_t> pack_bits(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);
// Checks the encoder's output framing for a page of that pixel size; the
// failure sentence, or nothing.
std::optional<std::string> check_stream(std::string_view s, uint32_t width, uint32_t height);

}  // namespace folimo::engine::io::nu_bilevel_export
