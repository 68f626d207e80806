#include "render/glyph_cache.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "render/cairo_path.h"

namespace folimo::render::glyph_cache {

namespace {

struct Key {
  uint32_t face, glyph;
  double a, b, c, d, stroke;
  uint8_t qx, qy, join;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    auto bits = [](double v) {
      uint64_t u;
      std::memcpy(&u, &v, 8);
      return u;
    };
    mix(uint64_t(k.face) << 32 | k.glyph);
    for (double v : {k.a, k.b, k.c, k.d, k.stroke}) mix(bits(v));
    mix(uint64_t(k.qx) << 16 | uint64_t(k.qy) << 8 | k.join);
    return size_t(h);
  }
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<Key, SharedMask, KeyHash> map;
  uint64_t bytes = 0;
};

Cache& cache() {
  static auto* c = new Cache();
  return *c;
}

SharedMask build(const fonts::FontFace& face, uint32_t glyph, const Transform& m, const Placement& at, double stroke,
                 Join join) {
  auto outline = fonts::FontDb::global().outline(face, glyph);
  if (!outline || outline->empty()) return nullptr;
  auto ub = path_bounds(*outline);
  if (!ub) return nullptr;
  Transform lin{m.a, m.b, m.c, m.d, at.qx / 4.0, at.qy / 4.0};
  Box b = map_box(lin, *ub);
  double scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  double grow = (stroke > 0 ? stroke * scale * (join == Join::Miter ? 4 : 1) : 0) + 1;
  b = {b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
  if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return nullptr;
  if (b.x1 - b.x0 > kMaxSide + 2 * grow || b.y1 - b.y0 > kMaxSide + 2 * grow) return nullptr;
  auto mask = std::make_shared<Mask>();
  mask->ox = int32_t(std::floor(b.x0));
  mask->oy = int32_t(std::floor(b.y0));
  mask->width = uint32_t(std::ceil(b.x1) - mask->ox);
  mask->height = uint32_t(std::ceil(b.y1) - mask->oy);
  mask->stride = uint32_t(cairo_format_stride_for_width(CAIRO_FORMAT_A8, int(mask->width)));
  mask->alpha.assign(size_t(mask->stride) * mask->height, 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(mask->alpha.data(), CAIRO_FORMAT_A8, int(mask->width),
                                                           int(mask->height), int(mask->stride));
  cairo_t* cr = cairo_create(s);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, at.qx / 4.0 - mask->ox, at.qy / 4.0 - mask->oy);
  cairo_set_matrix(cr, &cm);
  detail::append_path(cr, *outline, nullptr);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  if (stroke > 0) {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, stroke);
    cairo_set_line_join(cr, join == Join::Round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_miter_limit(cr, 4);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  return mask;
}

}  // namespace

Placement place(double x, double y) {
  double fx = std::floor(x), fy = std::floor(y);
  int qx = int(std::lround((x - fx) * 4)), qy = int(std::lround((y - fy) * 4));
  Placement p{int32_t(fx), int32_t(fy), uint8_t(qx), uint8_t(qy)};
  if (qx == 4) p.x += 1, p.qx = 0;
  if (qy == 4) p.y += 1, p.qy = 0;
  return p;
}

SharedMask mask(const fonts::FontFace& face, uint32_t glyph, const Transform& m, const Placement& at, double stroke,
                Join join) {
  Key key{face.id, glyph, m.a, m.b, m.c, m.d, stroke, at.qx, at.qy, uint8_t(join)};
  Cache& c = cache();
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.map.find(key); it != c.map.end()) return it->second;
  }
  SharedMask value = build(face, glyph, m, at, stroke, join);
  uint64_t cost = 64 + (value ? value->alpha.size() : 0);
  std::lock_guard lock(c.mutex);
  if (c.map.size() >= kEntries || c.bytes + cost > kBytes) {
    c.map.clear();
    c.bytes = 0;
  }
  auto [it, inserted] = c.map.emplace(key, value);
  if (inserted) c.bytes += cost;
  return it->second;
}

}  // namespace folimo::render::glyph_cache
