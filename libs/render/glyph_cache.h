#pragma once
// Rasterised glyph coverage, cached process-wide: a page repeats few glyphs
// at one size, so each is filled (and stroked) once per quarter-pixel phase
// and then only blended through its mask.

#include <cstdint>
#include <optional>

#include "fonts/fontdb.h"
#include "render/raster.h"

namespace folimo::render::glyph_cache {

inline constexpr size_t kEntries = 16384;
inline constexpr uint64_t kBytes = 33554432;  // 32 MiB
// Larger glyphs are drawn as paths.
inline constexpr double kMaxSide = 256;

// Where a glyph lands: the anchor pixel and the quarter-pixel phases.
struct Placement {
  int32_t x = 0, y = 0;
  uint8_t qx = 0, qy = 0;
};
// Splits a device position into its anchor pixel and phase.
Placement place(double x, double y);

// The coverage of the glyph's outline under the linear map (a, b, c, d) of
// `m` at the phase, filled and, with a positive `stroke` (font units),
// stroked with `join`; none when it is too large or has no outline.
SharedMask mask(const fonts::FontFace& face, uint32_t glyph, const Transform& m, const Placement& at, double stroke,
                Join join);

}  // namespace folimo::render::glyph_cache
