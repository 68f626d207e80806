#include "doc/wordart.h"

// g++ 12 reports a false maybe-uninitialized inside std::variant moves of a
// vector alternative.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

const std::string_view kWarpPresets[41] = {"textNoShape",
                                           "textPlain",
                                           "textStop",
                                           "textTriangle",
                                           "textTriangleInverted",
                                           "textChevron",
                                           "textChevronInverted",
                                           "textRingInside",
                                           "textRingOutside",
                                           "textArchUp",
                                           "textArchDown",
                                           "textCircle",
                                           "textButton",
                                           "textArchUpPour",
                                           "textArchDownPour",
                                           "textCirclePour",
                                           "textButtonPour",
                                           "textCurveUp",
                                           "textCurveDown",
                                           "textCanUp",
                                           "textCanDown",
                                           "textWave1",
                                           "textWave2",
                                           "textDoubleWave1",
                                           "textWave4",
                                           "textInflate",
                                           "textDeflate",
                                           "textInflateBottom",
                                           "textDeflateBottom",
                                           "textInflateTop",
                                           "textDeflateTop",
                                           "textDeflateInflate",
                                           "textDeflateInflateDeflate",
                                           "textFadeRight",
                                           "textFadeLeft",
                                           "textFadeUp",
                                           "textFadeDown",
                                           "textSlantUp",
                                           "textSlantDown",
                                           "textCascadeUp",
                                           "textCascadeDown"};

std::string_view TextFill::type() const {
  static constexpr std::string_view names[] = {"none", "solid", "gradient"};
  return names[v.index()];
}

std::optional<TextFill> TextFill::sanitized() const {
  if (auto* s = std::get_if<TextFillSolid>(&v)) {
    TextFillSolid r = *s;
    r.transparency = clamp_or(s->transparency, 0, 100, 0);
    return TextFill{r};
  }
  if (auto* g = std::get_if<TextFillGradient>(&v)) {
    TextFillGradient r;
    for (size_t i = 0; i < g->stops.size() && i < 10; ++i) {
      GradStop st = g->stops[i];
      st.pos = clamp_or(st.pos, 0, 100, 0);
      st.transparency = clamp_or(st.transparency, 0, 100, 0);
      r.stops.push_back(st);
    }
    if (r.stops.empty()) return std::nullopt;
    std::stable_sort(r.stops.begin(), r.stops.end(),
                     [](const GradStop& a, const GradStop& b) { return a.pos < b.pos; });
    float a = clamp_or(g->angle, -1000000, 1000000, 0);
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360;
    r.angle = a;
    TextFill out;
    out.v.emplace<TextFillGradient>(std::move(r));
    return out;
  }
  return *this;
}

std::optional<Rgb> TextFill::main_color() const {
  if (auto* s = std::get_if<TextFillSolid>(&v)) return s->color;
  if (auto* g = std::get_if<TextFillGradient>(&v)) {
    if (g->stops.empty()) return std::nullopt;
    return g->stops[g->stops.size() / 2].color;
  }
  return std::nullopt;
}

void TextEffects::overlay(const TextEffects& o) {
  if (o.fill) fill = o.fill;
  if (o.outline) outline = o.outline;
  if (o.shadow) shadow = o.shadow;
  if (o.glow) glow = o.glow;
  if (o.reflection) reflection = o.reflection;
}

TextEffects TextEffects::sanitized() const {
  TextEffects e;
  if (fill) e.fill = fill->sanitized();
  if (outline) {
    TextOutline o = *outline;
    o.width = clamp_or(o.width, 0, 20, 0.75f);
    o.transparency = clamp_or(o.transparency, 0, 100, 0);
    e.outline = o;
  }
  if (shadow) e.shadow = shadow->sanitized();
  if (glow) e.glow = sanitize_glow(*glow);
  if (reflection) {
    Reflection r;
    r.transparency = clamp_or(reflection->transparency, 0, 100, 50);
    r.size = clamp_or(reflection->size, 0, 100, 50);
    r.distance = clamp_or(reflection->distance, 0, 100, 0);
    r.blur = clamp_or(reflection->blur, 0, 100, 0);
    e.reflection = r;
  }
  return e;
}

void TextWarp::set_adj(std::string_view name, int64_t value) {
  if (name.empty() || name.size() > 16) return;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return;
  value = std::clamp<int64_t>(value, -100000000, 100000000);
  for (auto& [n, v] : adj)
    if (n == name) {
      v = value;
      return;
    }
  if (adj.size() < kMaxWarpAdj) adj.emplace_back(std::string(name), value);
}

std::optional<int64_t> TextWarp::adj_value(std::string_view name) const {
  for (const auto& [n, v] : adj)
    if (n == name) return v;
  return std::nullopt;
}

std::optional<TextWarp> TextWarp::sanitized() const {
  if (std::find(std::begin(kWarpPresets), std::end(kWarpPresets), preset) == std::end(kWarpPresets))
    return std::nullopt;
  TextWarp w{preset, {}};
  for (const auto& [n, v] : adj) w.set_adj(n, v);
  return w;
}

const std::vector<Rgb>& default_palette() {
  static const auto* p =
      new std::vector<Rgb>{rgb("000000"), rgb("FFFFFF"), rgb("0E2841"), rgb("E8E8E8"), rgb("156082"), rgb("E97132"),
                           rgb("196B24"), rgb("0F9ED5"), rgb("A02B93"), rgb("4EA72E"), rgb("467886"), rgb("96607D")};
  return *p;
}

std::optional<TextEffects> art_style(std::string_view name, const std::vector<Rgb>& palette) {
  auto col = [&](size_t i) { return palette.size() > i ? palette[i] : default_palette()[i]; };
  enum { dk1, lt1, dk2, lt2, ac1, ac2, ac3, ac4, ac5 };
  auto solid = [](Rgb c) { return TextFill{TextFillSolid{c, 0}}; };
  auto grad = [](Rgb a, Rgb b) { return TextFill{TextFillGradient{{{0, a, 0}, {100, b, 0}}, 90}}; };
  auto line = [](Rgb c, float w) { return TextOutline{c, w, 0}; };
  TextEffects e;
  if (name == "solid") {
    e.fill = solid(col(ac1));
  } else if (name == "hollow") {
    e.fill = TextFill{TextFillNone{}};
    e.outline = line(col(dk2), 1.0f);
  } else if (name == "sunset") {
    e.fill = grad(col(ac2), col(ac5));
    e.outline = line(col(dk2), 0.5f);
  } else if (name == "glowing") {
    e.fill = solid(col(lt1));
    e.outline = line(col(ac1), 0.5f);
    e.glow = Glow{col(ac1), 6, 55};
  } else if (name == "outlined") {
    e.fill = solid(col(lt1));
    e.outline = line(col(ac1), 1.0f);
  } else if (name == "gradient") {
    e.fill = grad(col(ac1), col(ac4));
  } else if (name == "shadowed") {
    e.fill = solid(col(dk2));
    e.shadow = Shadow{Rgb{}, 55, 3, 3, 45, false};
  } else if (name == "reflected") {
    e.fill = solid(col(ac1));
    e.reflection = Reflection{50, 50, 0, 0.5f};
  } else {
    return std::nullopt;
  }
  return e;
}

}  // namespace folimo::doc
