#include "doc/effects.h"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

float clamp_or(float v, float lo, float hi, float dflt) {
  if (!std::isfinite(v)) v = dflt;
  return std::clamp(v, lo, hi);
}

float normalize_shadow_angle(float a) {
  if (!std::isfinite(a)) a = 45;
  a = std::clamp(a, -1000000.0f, 1000000.0f);
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  if (!std::isfinite(a) || a >= 360) a = 0;
  return a;
}

Shadow Shadow::sanitized() const {
  Shadow s = *this;
  s.transparency = clamp_or(transparency, 0, 100, 60);
  s.blur = clamp_or(blur, 0, 100, 0);
  s.distance = clamp_or(distance, 0, 200, 0);
  s.angle = normalize_shadow_angle(angle);
  return s;
}

std::pair<float, float> Shadow::offset() const {
  float d = clamp_or(distance, 0, 200, 0);
  float a = normalize_shadow_angle(angle) * 0.017453292f;
  return {d * std::cos(a), d * std::sin(a)};
}

std::optional<Shadow> Shadow::preset(std::string_view name) {
  static constexpr std::pair<std::string_view, float> kAngles[] = {
      {"offsetRight", 0},  {"offsetBottomRight", 45}, {"offsetBottom", 90}, {"offsetBottomLeft", 135},
      {"offsetLeft", 180}, {"offsetTopLeft", 225},    {"offsetTop", 270},   {"offsetTopRight", 315}};
  for (auto [n, a] : kAngles)
    if (n == name) return Shadow{Rgb{}, 60, 4, 3, a, false};
  if (name == "offsetCenter") return Shadow{Rgb{}, 60, 5, 0, 45, false};
  return std::nullopt;
}

std::optional<Glow> sanitize_glow(const Glow& g) {
  Glow r = g;
  r.size = clamp_or(g.size, 0, 150, 0);
  r.transparency = clamp_or(g.transparency, 0, 100, 60);
  if (!(r.size > 0)) return std::nullopt;
  return r;
}

ShapeEffects ShapeEffects::sanitized() const {
  ShapeEffects e;
  if (shadow) e.shadow = shadow->sanitized();
  if (glow) e.glow = sanitize_glow(*glow);
  if (softEdge) {
    float s = clamp_or(*softEdge, 0, 100, 0);
    if (s > 0) e.softEdge = s;
  }
  return e;
}

std::array<float, 4> ShapeEffects::extent() const {
  ShapeEffects e = sanitized();
  float g = e.glow ? e.glow->size : 0;
  std::array<float, 4> r{g, g, g, g};
  if (e.shadow) {
    auto [dx, dy] = e.shadow->offset();
    float h = e.shadow->blur / 2;
    float reach[4] = {std::max(h - dx, 0.0f), std::max(h - dy, 0.0f), std::max(h + dx, 0.0f), std::max(h + dy, 0.0f)};
    for (int i = 0; i < 4; ++i) r[i] = std::max(g, reach[i]);
  }
  for (auto& v : r) v = std::round(v * 100.0f) / 100.0f;
  return r;
}

std::vector<std::pair<float, float>> bands(float inner, float outer, float opacity) {
  inner = clamp_or(inner, -1000, 1000, 0);
  outer = clamp_or(outer, -1000, 1000, 0);
  if (!std::isfinite(opacity)) return {};
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == 0) return {};
  float w = std::max(outer - inner, 0.0f);
  if (w < 0.25f) return {{(inner + outer) / 2, opacity}};
  int n = int(std::ceil(w / 1.5f));
  if (n < 4) n = 3;
  if (n > 12) n = 12;
  std::vector<std::pair<float, float>> out;
  out.reserve(n);
  for (int i = 1; i <= n; ++i) {
    float pos = outer - (float(i) - 0.5f) * w / float(n);
    float den = 1 - opacity * float(i - 1) / float(n);
    float op = den > 0 ? 1 - (1 - opacity * float(i) / float(n)) / den : 1;
    out.emplace_back(pos, std::clamp(op, 0.0f, 1.0f));
  }
  return out;
}

}  // namespace folimo::doc
