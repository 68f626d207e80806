#pragma once
// Points, sizes, rectangles and colours of the toolkit. Coordinates are in
// points (logical pixels); the window scales them by its pixels per point.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace folimo::toolkit {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  static constexpr Vec2 splat(float v) { return {v, v}; }
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float f) const { return {x * f, y * f}; }
  constexpr Vec2 operator/(float f) const { return {x / f, y / f}; }
  constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::hypot(x, y); }
  constexpr Vec2 max(Vec2 o) const { return {std::max(x, o.x), std::max(y, o.y)}; }
  constexpr Vec2 min(Vec2 o) const { return {std::min(x, o.x), std::min(y, o.y)}; }
  float operator[](int axis) const { return axis == 0 ? x : y; }
  float& operator[](int axis) { return axis == 0 ? x : y; }
};
using Pos2 = Vec2;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Rect {
  Pos2 min, max;
  static constexpr Rect from_min_size(Pos2 min, Vec2 size) { return {min, min + size}; }
  static constexpr Rect from_min_max(Pos2 a, Pos2 b) { return {a, b}; }
  static constexpr Rect from_center_size(Pos2 c, Vec2 s) { return {c - s * 0.5f, c + s * 0.5f}; }
  static constexpr Rect everything() { return {{-kInfinity, -kInfinity}, {kInfinity, kInfinity}}; }
  // The empty rectangle that any union replaces.
  static constexpr Rect nothing() { return {{kInfinity, kInfinity}, {-kInfinity, -kInfinity}}; }
  constexpr float width() const { return max.x - min.x; }
  constexpr float height() const { return max.y - min.y; }
  constexpr Vec2 size() const { return max - min; }
  constexpr Pos2 center() const { return (min + max) * 0.5f; }
  constexpr float left() const { return min.x; }
  constexpr float right() const { return max.x; }
  constexpr float top() const { return min.y; }
  constexpr float bottom() const { return max.y; }
  constexpr bool is_positive() const { return min.x < max.x && min.y < max.y; }
  constexpr bool contains(Pos2 p) const { return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y; }
  constexpr bool intersects(const Rect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  constexpr Rect intersect(const Rect& o) const { return {min.max(o.min), max.min(o.max)}; }
  constexpr Rect union_(const Rect& o) const { return {min.min(o.min), max.max(o.max)}; }
  constexpr Rect expand(float d) const { return {min - Vec2::splat(d), max + Vec2::splat(d)}; }
  constexpr Rect expand2(Vec2 d) const { return {min - d, max + d}; }
  constexpr Rect shrink(float d) const { return expand(-d); }
  constexpr Rect translate(Vec2 d) const { return {min + d, max + d}; }
  constexpr bool operator==(const Rect&) const = default;
};

// A colour with premultiplied alpha, 8 bits a channel.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  static constexpr Color32 rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }
  static constexpr Color32 premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
  // From straight (unmultiplied) components.
  static Color32 unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  static constexpr Color32 transparent() { return {0, 0, 0, 0}; }
  static constexpr Color32 white() { return {255, 255, 255, 255}; }
  static constexpr Color32 black() { return {0, 0, 0, 255}; }
  constexpr bool is_transparent() const { return a == 0 && r == 0 && g == 0 && b == 0; }
  // Every channel times `factor` (0..1), rounded.
  Color32 gamma_multiply(float factor) const;
  constexpr bool operator==(const Color32&) const = default;
};

struct Stroke {
  float width = 0;
  Color32 color;
  constexpr bool is_none() const { return width <= 0 || color.a == 0; }
  constexpr bool operator==(const Stroke&) const = default;
};

struct Shadow {
  Vec2 offset;
  float blur = 0, spread = 0;
  Color32 color;
  constexpr bool operator==(const Shadow&) const = default;
};

enum class Align { Min, Center, Max };

struct Align2 {
  Align x = Align::Min, y = Align::Min;
  // Places a rectangle of `size` inside `frame` by this alignment.
  Rect align_size_within_rect(Vec2 size, const Rect& frame) const;
  // The rectangle of `size` whose anchor point (as named by this alignment) is `pos`.
  Rect anchor_size(Pos2 pos, Vec2 size) const;
};

inline constexpr Align2 kLeftTop{Align::Min, Align::Min};
inline constexpr Align2 kCenterCenter{Align::Center, Align::Center};
inline constexpr Align2 kLeftCenter{Align::Min, Align::Center};
inline constexpr Align2 kRightCenter{Align::Max, Align::Center};
inline constexpr Align2 kRightTop{Align::Max, Align::Min};

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float remap_clamp(float v, float a0, float a1, float b0, float b1) {
  if (a1 == a0) return b0;
  float t = std::clamp((v - a0) / (a1 - a0), 0.0f, 1.0f);
  return lerp(b0, b1, t);
}

}  // namespace folimo::toolkit
