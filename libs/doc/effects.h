#pragma once
// Visual effects of drawn shapes: outer shadow, glow and soft edge, with the
// records that text effects share, their valid ranges, the shadow presets and
// the banding by which renderers approximate a blurred edge.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/props_color.h"

namespace folimo::doc {

struct Shadow {
  Rgb color;
  float transparency = 0;
  float blur = 0;
  float distance = 0;
  float angle = 0;
  bool rotWithShape = false;

  Shadow sanitized() const;
  // Displacement of the shadow (dx, dy).
  std::pair<float, float> offset() const;
  // A named shadow ("offsetRight" ... "offsetCenter"), exact match.
  static std::optional<Shadow> preset(std::string_view name);
  bool operator==(const Shadow&) const = default;
};

struct Glow {
  Rgb color;
  float size = 0;
  float transparency = 0;
  bool operator==(const Glow&) const = default;
};

struct ShapeEffects {
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<float> softEdge;

  ShapeEffects sanitized() const;
  // How far the sanitised effects reach beyond the frame: left, top, right, bottom.
  std::array<float, 4> extent() const;
  bool operator==(const ShapeEffects&) const = default;
};

// Shadow angle brought to 0..360 (non-finite gives 45).
float normalize_shadow_angle(float a);
// A glow sanitised the same way for shapes and text; none when its size ends at 0.
std::optional<Glow> sanitize_glow(const Glow& g);

// Strokes drawing a soft band between two offsets: (position, opacity) pairs,
// outermost first.
std::vector<std::pair<float, float>> bands(float inner, float outer, float opacity);

// Clamp with a default for non-finite values; shared by the sanitisers.
float clamp_or(float v, float lo, float hi, float dflt);

}  // namespace folimo::doc
