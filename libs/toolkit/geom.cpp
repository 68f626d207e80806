#include "toolkit/geom.h"

#include <cmath>

namespace folimo::toolkit {

namespace {
uint8_t round_channel(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

Color32 Color32::unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  float f = a / 255.0f;
  return {round_channel(r * f), round_channel(g * f), round_channel(b * f), a};
}

Color32 Color32::gamma_multiply(float factor) const {
  factor = std::clamp(factor, 0.0f, 1.0f);
  return {round_channel(r * factor), round_channel(g * factor), round_channel(b * factor), round_channel(a * factor)};
}

namespace {
float place(Align a, float lo, float hi, float size) {
  switch (a) {
    case Align::Min:
      return lo;
    case Align::Center:
      return (lo + hi - size) * 0.5f;
    case Align::Max:
      return hi - size;
  }
  return lo;
}
float anchor(Align a, float p, float size) {
  switch (a) {
    case Align::Min:
      return p;
    case Align::Center:
      return p - size * 0.5f;
    case Align::Max:
      return p - size;
  }
  return p;
}
}  // namespace

Rect Align2::align_size_within_rect(Vec2 size, const Rect& frame) const {
  Pos2 min{place(x, frame.min.x, frame.max.x, size.x), place(y, frame.min.y, frame.max.y, size.y)};
  return Rect::from_min_size(min, size);
}

Rect Align2::anchor_size(Pos2 pos, Vec2 size) const {
  return Rect::from_min_size({anchor(x, pos.x, size.x), anchor(y, pos.y, size.y)}, size);
}

}  // namespace folimo::toolkit
