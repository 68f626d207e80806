#pragma once
// What a frame draws: shapes in layers, each clipped to a rectangle.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/fonts.h"
#include "toolkit/geom.h"

namespace folimo::toolkit {

// A texture made from RGBA pixels (see Context::load_texture).
struct TextureId {
  uint64_t value = 0;
  bool operator==(const TextureId&) const = default;
};

// Pixels in straight (unmultiplied) RGBA, row by row.
struct ColorImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  static ColorImage from_rgba_unmultiplied(int w, int h, std::vector<uint8_t> px) { return {w, h, std::move(px)}; }
};

namespace shape {
struct RectShape {
  Rect rect;
  float rounding = 0;
  Color32 fill;
  Stroke stroke;
  std::optional<Shadow> shadow;
};
struct LineSegment {
  Pos2 a, b;
  Stroke stroke;
};
struct Path {
  std::vector<Pos2> points;
  bool closed = false;
  Color32 fill;
  Stroke stroke;
};
struct Circle {
  Pos2 center;
  float radius = 0;
  Color32 fill;
  Stroke stroke;
};
struct Text {
  Pos2 pos;  // top left corner of the galley
  GalleyRef galley;
  Color32 color;  // for sections without a colour of their own
  // Selected byte range drawn with the selection colours.
  std::optional<std::pair<size_t, size_t>> selection;
  Color32 selection_bg;
  float opacity = 1;
};
struct Image {
  Rect rect;
  TextureId texture;
  Rect uv{{0, 0}, {1, 1}};
  Color32 tint = Color32::white();
};
}  // namespace shape

using Shape = std::variant<shape::RectShape, shape::LineSegment, shape::Path, shape::Circle, shape::Text, shape::Image>;

struct ClippedShape {
  Rect clip;
  Shape shape;
};

}  // namespace folimo::toolkit
