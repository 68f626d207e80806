#pragma once
// Text art: the warp presets that bend text into a shape, glyph runs turned
// into one outline path, outline paths bent through a warp, and the painted
// layers (reflection, shadow, glow, fill, outline) of a text-art item.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/wordart.h"
#include "fonts/fontdb.h"
#include "layout/display/draw.h"

namespace folimo::layout::display::wordart {

// The band of an envelope at horizontal position u: (top, bottom) as
// fractions of the box height.
using Envelope = std::pair<float, float> (*)(float u, float adj);

// A text-art warp onto a target box (points).
class Warp {
 public:
  enum class Kind : uint8_t { envelope, arc };

  // The warp of a preset onto the box (x, y, w, h); `k` is the height-to-
  // width ratio of the text being warped. None for a box too small or not
  // finite, and for presets that do not bend ("textPlain", "textNoShape").
  static std::optional<Warp> make(const doc::TextWarp& warp, float x, float y, float w, float h, float k);

  // The page point of the normalised point (u, v) of the text's extent.
  std::pair<float, float> map(float u, float v) const;

  Kind kind() const { return kind_; }
  float adj() const { return adj_; }
  float thickness() const { return thickness_; }
  float start() const { return start_; }
  float sweep() const { return sweep_; }

 private:
  Kind kind_ = Kind::envelope;
  Envelope envelope_ = nullptr;
  float adj_ = 0;
  float start_ = 0, sweep_ = 0, thickness_ = 0;
  bool outward_ = false;
  float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// One path of the glyph outlines of a run: glyphs at their baseline origins,
// slanted by -0.21 with synthetic italic; glyphs at non-finite positions and
// glyphs without outline add nothing.
CurvePath glyph_path(const fonts::FontFace& face, const std::vector<Draw::Glyph>& glyphs, bool synth_italic,
                     float size);

// The path flattened (tolerance 0.05) and re-mapped through `warp` from the
// source box (x0, y0, w, h); straight pieces are cut into at most 256 parts.
CurvePath warp_path(const CurvePath& path, double x0, double y0, double w, double h, const Warp& warp);

// A colour with opacity in [0, 1].
struct Solid {
  Rgb color;
  float alpha = 1;
  bool operator==(const Solid&) const = default;
};

// A linear gradient along the line from `from` to `to`.
struct Gradient {
  struct Stop {
    float pos = 0;  // 0..1
    Rgb color;
    float alpha = 1;
    bool operator==(const Stop&) const = default;
  };
  std::vector<Stop> stops;
  std::pair<float, float> from, to;
  bool operator==(const Gradient&) const = default;
};

using Paint = std::variant<Solid, Gradient>;

// One painted layer of text art: filled, or stroked at a width in points.
struct ArtLayer {
  CurvePath path;
  Paint paint;
  std::optional<float> stroke;
  bool operator==(const ArtLayer&) const = default;
};

// The layers of a text-art item in painting order; empty for an empty path
// or one whose bounds are not finite.
std::vector<ArtLayer> art_layers(const CurvePath& path, const doc::TextEffects& effects, Rgb color, float alpha);

}  // namespace folimo::layout::display::wordart
