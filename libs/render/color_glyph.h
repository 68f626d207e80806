#pragma once
// Colour glyphs: a face's COLR paint graph or colour bitmap as a drawable,
// the process-wide cache of drawables, and their painting; and the one-line
// text previews of font lists.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "fonts/fontdb.h"
#include "render/raster.h"

namespace folimo::render {

namespace color_glyph {

// A colour bitmap and the rectangle it covers in font units (y down).
struct Bitmap {
  SharedPixmap pixmap;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// A COLR glyph's paint operations (font units, y up).
struct Paint {
  std::vector<fonts::ColorOp> ops;
};
using Drawable = std::variant<Bitmap, Paint>;
using SharedDrawable = std::shared_ptr<const Drawable>;

inline constexpr size_t kCacheEntries = 4096;
inline constexpr uint64_t kCacheBytes = 67108864;  // 64 MiB

// Pixels per em rounded up to a power of two in 1..4096 (64 when not finite).
uint32_t size_bucket(double ppem);

// The glyph's drawable at `ppem` pixels per em, through the process-wide
// cache when `use_cache`; null when the glyph has no usable colour data.
SharedDrawable drawable(const fonts::FontFace& face, uint32_t glyph, bool use_cache, double ppem);
std::optional<Drawable> build(const fonts::FontFace& face, uint32_t glyph, uint32_t bucket);

// Paints a drawable; `t` maps font units (y down) to device pixels.
void draw(Canvas& canvas, const Drawable& d, const Transform& t, const Color& foreground, double units_per_em,
          float opacity);

// The cache's entry count and charged bytes.
size_t cache_size();
uint64_t cache_bytes();

}  // namespace color_glyph

// One line of text in one face, black on white, as in the font list.
Rendered render_text_line(const fonts::FontFace& face, std::string_view text, float size, float width, float height,
                          float inset, float scale);

}  // namespace folimo::render
