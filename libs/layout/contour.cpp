#include "layout/contour.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/num.h"
#include "base/siphash.h"
#include "doc/wrap.h"
#include "fmt/format.h"
#include "fonts/text.h"
#include "image/image.h"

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

namespace {
// Pictures larger than this are not scanned for an outline.
constexpr uint32_t kMaxOutlineSide = 8192;
// The longer side of the cropped picture has at most this many grid cells.
constexpr uint32_t kOutlineCells = 48;
constexpr uint8_t kOpaqueAlpha = 128;

uint32_t trunc_u32(float v) { return base::sat_cast<uint32_t>(v); }
float crop_fraction(float v) { return std::clamp(finite_or_zero(v), 0.0f, 1.0f); }
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
}  // namespace

std::optional<UnitOutline> picture_outline(std::span<const uint8_t> bytes, const std::array<float, 4>& crop) {
  auto format = image::guess_format(bytes);
  if (!format || *format == image::Format::jpeg) return std::nullopt;  // JPEG has no transparency
  auto img = image::decode(bytes, image::Limits{kMaxOutlineSide, kMaxOutlineSide, image::kMaxDecodedBytes});
  if (!img || !img->alpha) return std::nullopt;
  const uint32_t W = img->width, H = img->height;
  const float left = crop_fraction(crop[0]), top = crop_fraction(crop[1]);
  const float right = crop_fraction(crop[2]), bottom = crop_fraction(crop[3]);
  auto span_of = [](float lo, float hi, uint32_t n) {
    uint32_t a = std::min(n, trunc_u32(lo * float(n)));
    uint32_t b = trunc_u32((1 - hi) * float(n));
    if (b < a) b = trunc_u32(lo * float(n));
    return std::pair{a, std::min(b, n)};
  };
  auto [x0, x1] = span_of(left, right, W);
  auto [y0, y1] = span_of(top, bottom, H);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  const uint32_t cw = x1 - x0, ch = y1 - y0;
  const uint32_t step = std::max(1u, (std::max(cw, ch) + kOutlineCells - 1) / kOutlineCells);
  const uint32_t cols = (cw + step - 1) / step, rows = (ch + step - 1) / step;
  const uint32_t sub = std::max(1u, step / 8);
  const image::Image& pic = *img;
  auto opaque = [&](uint32_t k, uint32_t i) {
    uint32_t px0 = x0 + k * step, px1 = std::min(x1, x0 + (k + 1) * step);
    uint32_t py0 = y0 + i * step, py1 = std::min(y1, y0 + (i + 1) * step);
    for (uint32_t py = py0; py < py1; py += sub)
      for (uint32_t px = px0; px < px1; px += sub)
        if (px < W && py < H && pic.rgba[(size_t(py) * W + px) * 4 + 3] >= kOpaqueAlpha) return true;
    return false;
  };
  auto pts = doc::wrap::alpha_outline(cols, rows, opaque);
  if (!pts) return std::nullopt;
  const float sx = float(cols * step) / float(cw), sy = float(rows * step) / float(ch);
  for (auto& [x, y] : *pts) {
    x = std::min(1.0f, x * sx);
    y = std::min(1.0f, y * sy);
  }
  return std::make_shared<const std::vector<Point>>(std::move(*pts));
}

uint64_t OutlineCache::content_hash(const std::shared_ptr<const doc::Bytes>& bytes) {
  if (auto it = hashes_.find(bytes); it != hashes_.end()) return it->second;
  base::SipHasher13 h;
  h.write(bytes->data(), bytes->size());
  uint64_t v = h.finish();
  if (hashes_.size() >= kMaxEntries) hashes_.clear();
  hashes_.emplace(bytes, v);
  return v;
}

std::optional<UnitOutline> OutlineCache::picture(const std::string& media,
                                                 const std::shared_ptr<const doc::Bytes>& bytes,
                                                 const std::array<float, 4>& crop) {
  if (!bytes) return std::nullopt;
  Key key{media, content_hash(bytes), bytes->size(), {bits(crop[0]), bits(crop[1]), bits(crop[2]), bits(crop[3])}};
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  if (entries_.size() >= kMaxEntries) entries_.clear();
  auto outline = picture_outline(*bytes, crop);
  entries_.emplace(std::move(key), outline);
  return outline;
}

std::optional<UnitOutline> wrap_outline(const doc::InlineObject& obj, const doc::Document& doc, OutlineCache& cache) {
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
  if (const auto* img = obj.as<doc::obj::Image>()) {
    auto it = doc.media.find(img->media);
    if (it == doc.media.end()) return std::nullopt;
    return cache.picture(img->media, it->second, img->crop);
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
