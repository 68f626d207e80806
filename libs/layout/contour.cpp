#include "layout/contour.h"

#include <algorithm>
#include <cmath>

#include "base/siphash.h"
#include "doc/wrap.h"
#include "fmt/format.h"
#include "fonts/text.h"

namespace folimo::layout::contour {

namespace {
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }
float clamp_dist(float v) { return std::clamp(finite_or_zero(v), 0.0f, kMaxDist); }
bool total_less(float a, float b) { return fonts::text::total_order_key(a) < fonts::text::total_order_key(b); }
}  // namespace

Contour Contour::with_id(std::vector<Point> points, bool through, float dist, float dist_top, float dist_bottom) {
  base::SipHasher13 h;
  for (const auto& [x, y] : points) {
    h.write_f32(x);
    h.write_f32(y);
  }
  h.write_f32(dist);
  h.write_f32(dist_top);
  h.write_f32(dist_bottom);
  h.write_u8(through ? 1 : 0);
  return Contour{std::move(points), h.finish(), dist, dist_top, dist_bottom, through};
}

std::optional<std::tuple<Point, Point, Contour>> Contour::make(const std::vector<Point>& points, bool through,
                                                               float dist, float dist_top, float dist_bottom) {
  std::vector<Point> kept;
  for (const auto& p : points) {
    if (kept.size() >= kMaxContourPoints) break;
    if (std::isfinite(p.first) && std::isfinite(p.second)) kept.push_back(p);
  }
  if (kept.size() < 3) return std::nullopt;
  float x0 = kept[0].first, y0 = kept[0].second, x1 = x0, y1 = y0;
  for (const auto& [x, y] : kept) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  dist = clamp_dist(dist);
  dist_top = clamp_dist(dist_top);
  dist_bottom = clamp_dist(dist_bottom);
  Point origin{finite_or_zero(x0 - dist), finite_or_zero(y0 - dist_top)};
  for (auto& [x, y] : kept) {
    x -= origin.first;
    y -= origin.second;
  }
  Contour c = with_id(std::move(kept), through, dist, dist_top, dist_bottom);
  Point size{std::max(0.0f, finite_or_zero((x1 - x0) + 2 * dist)),
             std::max(0.0f, finite_or_zero((y1 - y0) + dist_top + dist_bottom))};
  return std::tuple{origin, size, std::move(c)};
}

std::vector<std::pair<float, float>> Contour::occupied(float top, float bottom) const {
  float lo = top - dist_bottom, hi = bottom + dist_top;
  if (lo > hi || !std::isfinite(lo) || !std::isfinite(hi)) return {};
  std::vector<std::pair<float, float>> cand;
  size_t n = points.size();
  if (n == 0) return {};
  auto edge = [&](size_t i) {
    const Point& a = points[(i + n - 1) % n];
    const Point& b = points[i % n];
    return std::pair{a, b};
  };
  for (size_t i = 1; i <= n; ++i) {
    auto [a, b] = edge(i);
    auto [x1, y1] = a;
    auto [x2, y2] = b;
    if (std::max(y1, y2) < lo || std::min(y1, y2) > hi) continue;
    if (std::fabs(y2 - y1) < 0.000001f) {
      cand.emplace_back(std::min(x1, x2), std::max(x1, x2));
      continue;
    }
    float ya = std::max(lo, std::min(y1, y2)), yb = std::min(hi, std::max(y1, y2));
    float xa = x1 + (x2 - x1) * (ya - y1) / (y2 - y1), xb = x1 + (x2 - x1) * (yb - y1) / (y2 - y1);
    cand.emplace_back(std::min(xa, xb), std::max(xa, xb));
  }
  auto crossings = [&](float line) {
    std::vector<float> xs;
    for (size_t i = 1; i <= n; ++i) {
      auto [a, b] = edge(i);
      auto [x1, y1] = a;
      auto [x2, y2] = b;
      if ((y1 <= line) != (y2 <= line)) xs.push_back((line - y1) * (x2 - x1) / (y2 - y1) + x1);
    }
    std::sort(xs.begin(), xs.end(), total_less);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) cand.emplace_back(xs[i], xs[i + 1]);
  };
  crossings(lo);
  crossings(hi);
  if (cand.empty()) return {};
  for (auto& [a, b] : cand) {
    a -= dist;
    b += dist;
  }
  std::stable_sort(cand.begin(), cand.end(), [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
  std::vector<std::pair<float, float>> out;
  for (const auto& iv : cand) {
    if (!out.empty() && out.back().second + 0.01f >= iv.first)
      out.back().second = std::max(out.back().second, iv.second);
    else
      out.push_back(iv);
  }
  if (!through && out.size() > 1) return {{out.front().first, out.back().second}};
  return out;
}

std::optional<UnitOutline> wrap_outline(const doc::InlineObject& obj) {
  const doc::Float* f = obj.float_of();
  if (!f || (f->wrap != doc::Wrap::tight && f->wrap != doc::Wrap::through)) return std::nullopt;
  if (f->wrapPolygon) {
    std::vector<Point> pts;
    for (const auto& p : (*f->wrapPolygon)->points) {
      if (pts.size() >= kMaxContourPoints) break;
      pts.emplace_back(float(p[0]) / float(doc::kWrapUnit), float(p[1]) / float(doc::kWrapUnit));
    }
    return std::make_shared<const std::vector<Point>>(std::move(pts));
  }
  if (const auto* s = obj.as<doc::obj::Shape>()) {
    auto pts = doc::wrap::shape_outline(s->kind, s->extra.corner, s->w, s->h);
    if (!pts) return std::nullopt;
    return std::make_shared<const std::vector<Point>>(std::move(*pts));
  }
  return std::nullopt;
}

std::optional<std::tuple<Point, Point, Contour>> contour_area(float x, float y, float w, float h, const doc::Float& f,
                                                              const std::vector<Point>& unit) {
  float angle = std::isfinite(f.rot) ? std::fmod(f.rot, 360.0f) : 0.0f;
  if (angle < 0) angle += 360;
  if (!(angle >= 0 && angle < 360)) angle = 0;
  float rad = angle * 0.017453292f;
  float c = std::cos(rad), s = std::sin(rad);
  float cx = x + w * 0.5f, cy = y + h * 0.5f;
  float fx = f.flipH ? -1.0f : 1.0f, fy = f.flipV ? -1.0f : 1.0f;
  std::vector<Point> pts;
  for (size_t i = 0; i < unit.size() && i < kMaxContourPoints; ++i) {
    float dx = unit[i].first * w + x - cx, dy = unit[i].second * h + y - cy;
    pts.emplace_back(cx + c * fx * dx - s * fy * dy, cy + s * fx * dx + c * fy * dy);
  }
  return Contour::make(pts, f.wrap == doc::Wrap::through, f.dist, f.distTop, f.distBottom);
}

std::string Contour::text() const { return fmt::format("Contour#{:x}", id); }

}  // namespace folimo::layout::contour
