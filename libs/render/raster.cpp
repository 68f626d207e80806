#include "render/raster.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>

#include "layout/display/curve.h"
#include "render/cairo_path.h"

namespace folimo::render {

// ---- Geometry ----

Transform Transform::then_inner(const Transform& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

bool Transform::finite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
         std::isfinite(f);
}

std::optional<Transform> Transform::invert() const {
  double det = this->det();
  if (!finite() || !std::isfinite(det) || det == 0) return std::nullopt;
  Transform r{d / det, -b / det, -c / det, a / det, 0, 0};
  r.e = -(r.a * e + r.c * f);
  r.f = -(r.b * e + r.d * f);
  if (!r.finite()) return std::nullopt;
  return r;
}

std::optional<Box> path_bounds(const Path& path) {
  auto b = layout::display::curve::bounds(path);
  if (!b) return std::nullopt;
  return Box{b->x0, b->y0, b->x1, b->y1};
}

Box map_box(const Transform& t, const Box& b) {
  Point c[4] = {t.apply({b.x0, b.y0}), t.apply({b.x1, b.y0}), t.apply({b.x0, b.y1}), t.apply({b.x1, b.y1})};
  Box r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

Path rect_path(double x0, double y0, double x1, double y1) {
  using K = fonts::PathEl::Kind;
  return {{K::MoveTo, {{x0, y0}}},
          {K::LineTo, {{x1, y0}}},
          {K::LineTo, {{x1, y1}}},
          {K::LineTo, {{x0, y1}}},
          {K::Close, {}}};
}

// ---- Pixmaps ----

namespace {
bool pixmap_size_ok(uint32_t w, uint32_t h, size_t len) {
  return w >= 1 && w <= 65535 && h >= 1 && h <= 65535 && len == size_t(w) * h * 4;
}
uint32_t word(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
uint8_t premul(uint8_t c, uint8_t a) { return uint8_t((uint32_t(c) * a + 127) / 255); }
}  // namespace

std::optional<Pixmap> Pixmap::from_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, bool straight) {
  if (!pixmap_size_ok(width, height, rgba.size())) return std::nullopt;
  Pixmap p;
  p.fit_ = std::make_shared<Fit>();
  p.width_ = width;
  p.height_ = height;
  p.words_.resize(size_t(width) * height);
  for (size_t i = 0; i < p.words_.size(); ++i) {
    const uint8_t* s = rgba.data() + i * 4;
    uint8_t a = s[3];
    p.words_[i] =
        !straight || a == 255 ? word(s[0], s[1], s[2], a) : word(premul(s[0], a), premul(s[1], a), premul(s[2], a), a);
  }
  return p;
}

std::optional<Pixmap> Pixmap::from_premul_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  return from_rgba(width, height, rgba, false);
}

std::optional<Pixmap> Pixmap::from_straight_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  return from_rgba(width, height, rgba, true);
}

std::array<uint8_t, 4> Pixmap::rgba_at(uint32_t x, uint32_t y) const {
  uint32_t w = words_[size_t(y) * width_ + x];
  return {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24)};
}

std::vector<uint8_t> Pixmap::to_rgba() const {
  std::vector<uint8_t> out(words_.size() * 4);
  for (size_t i = 0; i < words_.size(); ++i) {
    uint32_t w = words_[i];
    out[i * 4] = uint8_t(w >> 16);
    out[i * 4 + 1] = uint8_t(w >> 8);
    out[i * 4 + 2] = uint8_t(w);
    out[i * 4 + 3] = uint8_t(w >> 24);
  }
  return out;
}

struct Pixmap::Fit {
  std::once_flag once;
  std::unique_ptr<Pixmap> pixmap;
};

const Pixmap& Pixmap::fitting() const {
  if (width_ <= kMaxSurfaceSide && height_ <= kMaxSurfaceSide) return *this;
  std::call_once(fit_->once, [this] {
    // Box-average down by a whole factor so both sides fit.
    uint32_t k =
        std::max((width_ + kMaxSurfaceSide - 1) / kMaxSurfaceSide, (height_ + kMaxSurfaceSide - 1) / kMaxSurfaceSide);
    auto out = std::unique_ptr<Pixmap>(new Pixmap());
    out->width_ = std::max(width_ / k, 1u);
    out->height_ = std::max(height_ / k, 1u);
    out->words_.resize(size_t(out->width_) * out->height_);
    for (uint32_t y = 0; y < out->height_; ++y)
      for (uint32_t x = 0; x < out->width_; ++x) {
        uint64_t sum[4] = {0, 0, 0, 0};
        uint32_t n = 0;
        for (uint32_t dy = 0; dy < k && y * k + dy < height_; ++dy)
          for (uint32_t dx = 0; dx < k && x * k + dx < width_; ++dx) {
            uint32_t w = words_[size_t(y * k + dy) * width_ + x * k + dx];
            for (int c = 0; c < 4; ++c) sum[c] += (w >> (c * 8)) & 255;
            ++n;
          }
        uint32_t w = 0;
        for (int c = 0; c < 4; ++c) w |= uint32_t(sum[c] / std::max(n, 1u)) << (c * 8);
        out->words_[size_t(y) * out->width_ + x] = w;
      }
    fit_->pixmap = std::move(out);
  });
  return *fit_->pixmap;
}

// ---- Worker pool sizing and tiling ----

unsigned workers_for(unsigned hardware_threads) {
  if (hardware_threads == 0) return 2;
  if (hardware_threads == 1) return 1;
  return std::min(hardware_threads - 1, 8u);
}

unsigned default_workers() { return workers_for(std::thread::hardware_concurrency()); }

std::vector<Tile> plan_tiles(uint32_t width, uint32_t height, unsigned workers) {
  std::vector<Tile> tiles;
  if (width == 0 || height == 0) return tiles;
  auto split = [](uint32_t total, uint32_t parts) {
    parts = std::clamp(parts, 1u, total);
    return uint32_t((uint64_t(total) + parts - 1) / parts);
  };
  uint32_t cols = uint32_t((uint64_t(width) + kMaxSurfaceSide - 1) / kMaxSurfaceSide);
  uint32_t min_rows = uint32_t((uint64_t(height) + kMaxSurfaceSide - 1) / kMaxSurfaceSide);
  // Two bands per worker balance uneven content; bands of fewer than 16 rows
  // cost more in replay than they save.
  uint32_t wanted = workers > 1 ? std::min<uint32_t>(workers * 2, std::max(height / 16, 1u)) : 1;
  uint32_t col_w = split(width, cols), row_h = split(height, std::max(min_rows, wanted));
  for (uint32_t x = 0; x < width; x += col_w)
    for (uint32_t y = 0; y < height; y += row_h)
      tiles.push_back({x, y, std::min(col_w, width - x), std::min(row_h, height - y)});
  return tiles;
}

// ---- Recording ----

struct Canvas::Op {
  enum class Kind : uint8_t { Fill, Stroke, Push, Pop, Mask };
  Kind kind = Kind::Fill;
  FillRule rule = FillRule::NonZero;
  Blend blend = Blend::SourceOver;
  Transform ctm;
  std::shared_ptr<const Path> path;  // the path, or a layer's clip (null: none)
  uint32_t paint = 0, stroke = 0;
  double opacity = 1;
  Box bbox;           // device pixels; for a layer, what its content covers
  bool empty = true;  // a layer without content
  size_t match = 0;   // a push: the index of its pop
  std::optional<Box> clip_box;
  SharedMask mask;
  int32_t mx = 0, my = 0;
};

Canvas::Canvas(uint32_t width, uint32_t height, unsigned workers)
    : width_(std::max(width, 1u)), height_(std::max(height, 1u)), workers_(workers) {
  paints_.push_back(Color{0, 0, 0, 1});
  strokes_.push_back(Stroke{});
}

Canvas::~Canvas() = default;

void Canvas::set_paint(Paint p) {
  paints_.push_back(std::move(p));
  paint_ = uint32_t(paints_.size() - 1);
}

void Canvas::set_stroke(Stroke s) {
  strokes_.push_back(std::move(s));
  stroke_ = uint32_t(strokes_.size() - 1);
}

namespace {
bool finite_box(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}
Box unite(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
}  // namespace

void Canvas::grow_open(const Box& b) {
  if (open_.empty()) return;
  Op& layer = ops_[open_.back()];
  layer.bbox = layer.empty ? b : unite(layer.bbox, b);
  layer.empty = false;
}

void Canvas::record(bool stroke, std::shared_ptr<const Path> path) {
  if (!path || path->empty() || !ctm_.finite()) return;
  auto ub = path_bounds(*path);
  if (!ub || !finite_box(*ub)) return;
  Box db = map_box(ctm_, *ub);
  if (stroke) {
    const Stroke& s = strokes_[stroke_];
    double scale = std::max(std::hypot(ctm_.a, ctm_.b), std::hypot(ctm_.c, ctm_.d));
    double grow = s.width * scale * std::max(s.join == Join::Miter ? s.miter_limit : 1.0, 1.5) + 2;
    if (!std::isfinite(grow) || s.width <= 0) return;
    db = {db.x0 - grow, db.y0 - grow, db.x1 + grow, db.y1 + grow};
  }
  if (!finite_box(db)) return;
  db = {db.x0 - 1, db.y0 - 1, db.x1 + 1, db.y1 + 1};
  Op op;
  op.kind = stroke ? Op::Kind::Stroke : Op::Kind::Fill;
  op.rule = rule_;
  op.ctm = ctm_;
  op.path = std::move(path);
  op.paint = paint_;
  op.stroke = stroke_;
  op.bbox = db;
  op.empty = false;
  ops_.push_back(std::move(op));
  grow_open(db);
}

void Canvas::fill_path(const Path& path) { record(false, std::make_shared<const Path>(path)); }
void Canvas::fill_path(std::shared_ptr<const Path> path) { record(false, std::move(path)); }
void Canvas::stroke_path(const Path& path) { record(true, std::make_shared<const Path>(path)); }
void Canvas::stroke_path(std::shared_ptr<const Path> path) { record(true, std::move(path)); }
void Canvas::fill_rect(double x0, double y0, double x1, double y1) { fill_path(rect_path(x0, y0, x1, y1)); }

void Canvas::draw_mask(SharedMask mask, int32_t x, int32_t y) {
  if (!mask || mask->width == 0 || mask->height == 0) return;
  Op op;
  op.kind = Op::Kind::Mask;
  op.paint = paint_;
  op.mask = std::move(mask);
  op.mx = x + op.mask->ox;
  op.my = y + op.mask->oy;
  op.bbox = Box{double(op.mx), double(op.my), double(op.mx) + op.mask->width, double(op.my) + op.mask->height};
  op.empty = false;
  Box b = op.bbox;
  ops_.push_back(std::move(op));
  grow_open(b);
}

void Canvas::push_layer(std::optional<Path> clip, double opacity, Blend blend) {
  Op op;
  op.kind = Op::Kind::Push;
  op.rule = rule_;
  op.ctm = ctm_;
  op.blend = blend;
  op.opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
  if (clip) {
    auto b = path_bounds(*clip);
    if (b && ctm_.finite() && finite_box(*b)) {
      Box db = map_box(ctm_, *b);
      op.clip_box = Box{db.x0 - 1, db.y0 - 1, db.x1 + 1, db.y1 + 1};
      op.path = std::make_shared<const Path>(std::move(*clip));
    } else {
      op.clip_box = Box{0, 0, -1, -1};  // clips everything away
    }
  }
  open_.push_back(ops_.size());
  ops_.push_back(std::move(op));
}

void Canvas::pop_layer() {
  if (open_.empty()) return;
  size_t at = open_.back();
  open_.pop_back();
  Op pop;
  pop.kind = Op::Kind::Pop;
  {
    Op& push = ops_[at];
    push.match = ops_.size();
    if (push.clip_box && !push.empty) {
      const Box& c = *push.clip_box;
      Box b{std::max(push.bbox.x0, c.x0), std::max(push.bbox.y0, c.y0), std::min(push.bbox.x1, c.x1),
            std::min(push.bbox.y1, c.y1)};
      if (b.x0 > b.x1 || b.y0 > b.y1) push.empty = true;
      push.bbox = b;
    }
    pop.blend = push.blend;
    pop.opacity = push.opacity;
  }
  ops_.push_back(std::move(pop));
  const Op& push = ops_[at];
  if (!push.empty) grow_open(push.bbox);
}

// ---- Replay into Cairo ----

namespace {

constexpr double kMaxDevice = 4e6;  // well inside Cairo's fixed-point range

}  // namespace

namespace detail {
void append_path(cairo_t* cr, const Path& path, const Transform* t) {
  using K = fonts::PathEl::Kind;
  auto map = [&](Point p) {
    if (t) p = t->apply(p);
    if (!std::isfinite(p.x)) p.x = 0;
    if (!std::isfinite(p.y)) p.y = 0;
    return Point{std::clamp(p.x, -kMaxDevice, kMaxDevice), std::clamp(p.y, -kMaxDevice, kMaxDevice)};
  };
  cairo_new_path(cr);
  Point cur{0, 0}, start{0, 0};
  bool has = false;
  for (const auto& el : path) {
    switch (el.kind) {
      case K::MoveTo: {
        Point p = map(el.p[0]);
        cairo_move_to(cr, p.x, p.y);
        cur = start = p;
        has = true;
        break;
      }
      case K::LineTo: {
        Point p = map(el.p[0]);
        has ? cairo_line_to(cr, p.x, p.y) : cairo_move_to(cr, p.x, p.y);
        if (!has) start = p;
        cur = p;
        has = true;
        break;
      }
      case K::QuadTo: {
        Point c = map(el.p[0]), p = map(el.p[1]);
        if (!has) {
          cairo_move_to(cr, cur.x, cur.y);
          start = cur;
          has = true;
        }
        cairo_curve_to(cr, cur.x + 2.0 / 3 * (c.x - cur.x), cur.y + 2.0 / 3 * (c.y - cur.y),
                       p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
        cur = p;
        break;
      }
      case K::CubicTo: {
        Point c1 = map(el.p[0]), c2 = map(el.p[1]), p = map(el.p[2]);
        if (!has) {
          cairo_move_to(cr, cur.x, cur.y);
          start = cur;
          has = true;
        }
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        cur = p;
        break;
      }
      case K::Close:
        if (has) cairo_close_path(cr);
        cur = start;
        break;
    }
  }
}

}  // namespace detail

namespace {
using detail::append_path;

cairo_matrix_t cm(const Transform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.e, t.f);
  return m;
}

cairo_operator_t cairo_op(Blend b) {
  static constexpr cairo_operator_t table[] = {CAIRO_OPERATOR_CLEAR,      CAIRO_OPERATOR_SOURCE,
                                               CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,
                                               CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_IN,
                                               CAIRO_OPERATOR_DEST_IN,    CAIRO_OPERATOR_OUT,
                                               CAIRO_OPERATOR_DEST_OUT,   CAIRO_OPERATOR_ATOP,
                                               CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,
                                               CAIRO_OPERATOR_ADD,        CAIRO_OPERATOR_SCREEN,
                                               CAIRO_OPERATOR_OVERLAY,    CAIRO_OPERATOR_DARKEN,
                                               CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,
                                               CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
                                               CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE,
                                               CAIRO_OPERATOR_EXCLUSION,  CAIRO_OPERATOR_MULTIPLY,
                                               CAIRO_OPERATOR_HSL_HUE,    CAIRO_OPERATOR_HSL_SATURATION,
                                               CAIRO_OPERATOR_HSL_COLOR,  CAIRO_OPERATOR_HSL_LUMINOSITY};
  return table[size_t(b)];
}

void add_stops(cairo_pattern_t* pat, const std::vector<Stop>& stops, double lo, double hi) {
  double span = hi - lo;
  for (const auto& s : stops) {
    double o = span > 0 && std::isfinite(s.offset) ? (s.offset - lo) / span : 0;
    cairo_pattern_add_color_stop_rgba(pat, std::clamp(o, 0.0, 1.0), s.color.r, s.color.g, s.color.b, s.color.a);
  }
}

cairo_extend_t cairo_extend(Extend e) {
  switch (e) {
    case Extend::Pad:
      return CAIRO_EXTEND_PAD;
    case Extend::Repeat:
      return CAIRO_EXTEND_REPEAT;
    case Extend::Reflect:
      return CAIRO_EXTEND_REFLECT;
  }
  return CAIRO_EXTEND_PAD;
}

std::pair<double, double> stop_range(const std::vector<Stop>& stops) {
  double lo = 0, hi = 1;
  for (const auto& s : stops) {
    if (!std::isfinite(s.offset)) continue;
    lo = std::min(lo, s.offset);
    hi = std::max(hi, s.offset);
  }
  return {lo, hi};
}

// The colour of a gradient at t, extended past 0..1 by the extend mode.
Color gradient_at(const std::vector<Stop>& stops, double t, Extend e) {
  if (stops.empty()) return {};
  if (e == Extend::Repeat) {
    t -= std::floor(t);
  } else if (e == Extend::Reflect) {
    t = std::fmod(std::abs(t), 2.0);
    if (t > 1) t = 2 - t;
  }
  if (t <= stops.front().offset) return stops.front().color;
  if (t >= stops.back().offset) return stops.back().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].offset) {
      const Stop& a = stops[i - 1];
      const Stop& b = stops[i];
      double span = b.offset - a.offset;
      double k = span > 0 ? (t - a.offset) / span : 1;
      auto mix = [k](double x, double y) { return x + (y - x) * k; };
      return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
              mix(a.color.a, b.color.a)};
    }
  }
  return stops.back().color;
}

// Cairo has no sweep gradient: a mesh of thin wedges around the centre, each
// shading between the colours at its two edge angles, reaching `radius`.
cairo_pattern_t* sweep_pattern(const SweepPaint& s, double radius) {
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  constexpr double two_pi = 2 * std::numbers::pi;
  double span = s.end - s.start;
  std::vector<double> cuts;
  constexpr int kWedges = 128;
  for (int i = 0; i <= kWedges; ++i) cuts.push_back(two_pi * i / kWedges);
  // Wedge edges at every stop and every period boundary, so colours change
  // only inside wedges where they change continuously.
  if (span != 0) {
    for (double k = -4; k <= 4; ++k)
      for (const auto& st : s.stops) {
        double a = s.start + (k + st.offset) * span;
        if (a > 0 && a < two_pi) cuts.push_back(a);
      }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  auto color_at = [&](double angle) {
    double t = span != 0 ? (angle - s.start) / span : 0;
    return gradient_at(s.stops, t, s.extend);
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double a0 = cuts[i], a1 = cuts[i + 1];
    if (a1 - a0 < 1e-12) continue;
    double eps = (a1 - a0) * 1e-6;
    Color c0 = color_at(a0 + eps), c1 = color_at(a1 - eps);
    // The chord must stay outside the circle: push the edge points out.
    double r = radius / std::cos((a1 - a0) / 2);
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, s.center.x, s.center.y);
    cairo_mesh_pattern_line_to(mesh, s.center.x + r * std::cos(a0), s.center.y + r * std::sin(a0));
    cairo_mesh_pattern_line_to(mesh, s.center.x + r * std::cos(a1), s.center.y + r * std::sin(a1));
    cairo_mesh_pattern_line_to(mesh, s.center.x, s.center.y);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_end_patch(mesh);
  }
  return mesh;
}

struct Source {
  cairo_pattern_t* pattern = nullptr;
  cairo_surface_t* surface = nullptr;
  double alpha = 1;
  ~Source() {
    if (pattern) cairo_pattern_destroy(pattern);
    if (surface) cairo_surface_destroy(surface);
  }
};

// Sets the paint as the source. `to_user` maps the paint's space to Cairo's
// user space at the time of drawing; `area` is the drawn path (for sweeps).
bool set_source(cairo_t* cr, const Paint& paint, const Transform& to_user, const Path& area, Source& src) {
  if (const auto* c = std::get_if<Color>(&paint)) {
    cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
    return true;
  }
  Transform paint_to_user = to_user;
  if (const auto* img = std::get_if<ImagePaint>(&paint)) {
    if (!img->pixmap) return false;
    const Pixmap& pm = img->pixmap->fitting();
    Transform scale_fit =
        Transform::scale(double(img->pixmap->width()) / pm.width(), double(img->pixmap->height()) / pm.height());
    paint_to_user = to_user * img->transform * scale_fit;
    src.surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pm.words().data())), CAIRO_FORMAT_ARGB32,
        int(pm.width()), int(pm.height()), int(pm.width() * 4));
    if (cairo_surface_status(src.surface) != CAIRO_STATUS_SUCCESS) return false;
    src.pattern = cairo_pattern_create_for_surface(src.surface);
    cairo_pattern_set_extend(src.pattern, img->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(src.pattern, CAIRO_FILTER_GOOD);
    src.alpha = std::isfinite(img->opacity) ? std::clamp(img->opacity, 0.0, 1.0) : 1.0;
  } else if (const auto* l = std::get_if<LinearPaint>(&paint)) {
    auto [lo, hi] = stop_range(l->stops);
    Point p0{l->p0.x + (l->p1.x - l->p0.x) * lo, l->p0.y + (l->p1.y - l->p0.y) * lo};
    Point p1{l->p0.x + (l->p1.x - l->p0.x) * hi, l->p0.y + (l->p1.y - l->p0.y) * hi};
    src.pattern = cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y);
    add_stops(src.pattern, l->stops, lo, hi);
    cairo_pattern_set_extend(src.pattern, cairo_extend(l->extend));
  } else if (const auto* r = std::get_if<RadialPaint>(&paint)) {
    auto [lo, hi] = stop_range(r->stops);
    double r0 = r->r0 + (r->r1 - r->r0) * lo, r1 = r->r0 + (r->r1 - r->r0) * hi;
    if (r0 < 0 || r1 < 0) lo = 0, hi = 1, r0 = r->r0, r1 = r->r1;
    Point c0{r->c0.x + (r->c1.x - r->c0.x) * lo, r->c0.y + (r->c1.y - r->c0.y) * lo};
    Point c1{r->c0.x + (r->c1.x - r->c0.x) * hi, r->c0.y + (r->c1.y - r->c0.y) * hi};
    src.pattern = cairo_pattern_create_radial(c0.x, c0.y, std::max(r0, 0.0), c1.x, c1.y, std::max(r1, 0.0));
    add_stops(src.pattern, r->stops, lo, hi);
    cairo_pattern_set_extend(src.pattern, cairo_extend(r->extend));
  } else if (const auto* s = std::get_if<SweepPaint>(&paint)) {
    // The radius the wedges need: the drawn area in the paint's space.
    auto inv = to_user.invert();
    auto b = path_bounds(area);
    if (!inv || !b) return false;
    Box pb = map_box(*inv, map_box(Transform{}, *b));
    double radius = 1;
    for (Point p : {Point{pb.x0, pb.y0}, Point{pb.x1, pb.y0}, Point{pb.x0, pb.y1}, Point{pb.x1, pb.y1}})
      radius = std::max(radius, std::hypot(p.x - s->center.x, p.y - s->center.y) * 1.01 + 1);
    src.pattern = sweep_pattern(*s, radius);
  }
  if (!src.pattern || cairo_pattern_status(src.pattern) != CAIRO_STATUS_SUCCESS) return false;
  auto inv = paint_to_user.invert();
  if (!inv) return false;
  cairo_matrix_t m = cm(*inv);
  cairo_pattern_set_matrix(src.pattern, &m);
  cairo_set_source(cr, src.pattern);
  return true;
}

cairo_line_join_t cairo_join(Join j) {
  return j == Join::Miter ? CAIRO_LINE_JOIN_MITER : j == Join::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND;
}
cairo_line_cap_t cairo_cap(Cap c) {
  return c == Cap::Butt ? CAIRO_LINE_CAP_BUTT : c == Cap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
}
cairo_fill_rule_t cairo_rule(FillRule r) {
  return r == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Draws the area of the current path with the source, honouring its alpha.
void paint_area(cairo_t* cr, double alpha) {
  if (alpha >= 1) {
    cairo_fill(cr);
    return;
  }
  cairo_save(cr);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

// Plays the recorded operations into one tile.
static void replay(cairo_t* cr, const std::vector<Canvas::Op>& ops, const std::vector<Paint>& paints,
                   const std::vector<Stroke>& strokes, const Box& tile) {
  using K = Canvas::Op::Kind;
  const Transform identity;
  size_t i = 0;
  while (i < ops.size()) {
    const Canvas::Op& op = ops[i];
    switch (op.kind) {
      case K::Fill: {
        if (op.bbox.touches(tile)) {
          cairo_identity_matrix(cr);
          append_path(cr, *op.path, &op.ctm);
          cairo_set_fill_rule(cr, cairo_rule(op.rule));
          Source src;
          if (set_source(cr, paints[op.paint], op.ctm, *op.path, src)) paint_area(cr, src.alpha);
          cairo_new_path(cr);
        }
        break;
      }
      case K::Stroke: {
        if (op.bbox.touches(tile)) {
          const Stroke& s = strokes[op.stroke];
          cairo_matrix_t m = cm(op.ctm);
          cairo_set_matrix(cr, &m);
          append_path(cr, *op.path, nullptr);
          cairo_identity_matrix(cr);
          Source src;
          if (set_source(cr, paints[op.paint], identity, *op.path, src)) {
            cairo_set_matrix(cr, &m);
            cairo_set_line_width(cr, s.width);
            cairo_set_line_join(cr, cairo_join(s.join));
            cairo_set_line_cap(cr, cairo_cap(s.cap));
            cairo_set_miter_limit(cr, s.miter_limit);
            std::vector<double> dash;
            bool usable = !s.dash.empty();
            double total = 0;
            for (double d : s.dash) {
              if (!std::isfinite(d) || d < 0) usable = false;
              total += d;
            }
            if (usable && total > 0) {
              dash = s.dash;
              cairo_set_dash(cr, dash.data(), int(dash.size()), s.dash_offset);
            } else {
              cairo_set_dash(cr, nullptr, 0, 0);
            }
            if (src.alpha >= 1) {
              cairo_stroke(cr);
            } else {
              cairo_push_group(cr);
              cairo_stroke(cr);
              cairo_pop_group_to_source(cr);
              cairo_paint_with_alpha(cr, src.alpha);
            }
          }
          cairo_new_path(cr);
          cairo_identity_matrix(cr);
        }
        break;
      }
      case K::Mask: {
        if (op.bbox.touches(tile)) {
          const Mask& m = *op.mask;
          cairo_surface_t* ms = cairo_image_surface_create_for_data(
              const_cast<unsigned char*>(m.alpha.data()), CAIRO_FORMAT_A8, int(m.width), int(m.height), int(m.stride));
          cairo_identity_matrix(cr);
          Source src;
          if (cairo_surface_status(ms) == CAIRO_STATUS_SUCCESS &&
              set_source(cr, paints[op.paint], identity, Path{}, src))
            cairo_mask_surface(cr, ms, op.mx, op.my);
          cairo_surface_destroy(ms);
        }
        break;
      }
      case K::Push: {
        if (op.empty || !op.bbox.touches(tile)) {
          i = op.match + 1;
          continue;
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // Bound the group to what its content covers within the tile.
        Box b{std::max(op.bbox.x0, tile.x0), std::max(op.bbox.y0, tile.y0), std::min(op.bbox.x1, tile.x1),
              std::min(op.bbox.y1, tile.y1)};
        cairo_rectangle(cr, std::floor(b.x0), std::floor(b.y0), std::ceil(b.x1) - std::floor(b.x0),
                        std::ceil(b.y1) - std::floor(b.y0));
        cairo_clip(cr);
        if (op.path) {
          append_path(cr, *op.path, &op.ctm);
          cairo_set_fill_rule(cr, cairo_rule(op.rule));
          cairo_clip(cr);
        }
        cairo_push_group(cr);
        break;
      }
      case K::Pop: {
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, cairo_op(op.blend));
        cairo_paint_with_alpha(cr, op.opacity);
        cairo_restore(cr);
        break;
      }
    }
    ++i;
  }
}

Rendered Canvas::finish() {
  while (!open_.empty()) pop_layer();
  Rendered out;
  out.width = width_;
  out.height = height_;
  out.rgba.assign(size_t(width_) * height_ * 4, 0);
  std::vector<Tile> tiles = plan_tiles(width_, height_, workers_);
  auto run = [&](const Tile& t) {
    unsigned char* base = out.rgba.data() + (size_t(t.y) * width_ + t.x) * 4;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(base, CAIRO_FORMAT_ARGB32, int(t.width), int(t.height), int(width_ * 4));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_set_device_offset(surface, -double(t.x), -double(t.y));
      cairo_t* cr = cairo_create(surface);
      Box box{double(t.x) - 2, double(t.y) - 2, double(t.x + t.width) + 2, double(t.y + t.height) + 2};
      replay(cr, ops_, paints_, strokes_, box);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
    // Cairo's native words into RGBA bytes, in place.
    for (uint32_t y = 0; y < t.height; ++y) {
      unsigned char* row = base + size_t(y) * width_ * 4;
      for (uint32_t x = 0; x < t.width; ++x) {
        uint32_t w;
        std::memcpy(&w, row + x * 4, 4);
        row[x * 4] = uint8_t(w >> 16);
        row[x * 4 + 1] = uint8_t(w >> 8);
        row[x * 4 + 2] = uint8_t(w);
        row[x * 4 + 3] = uint8_t(w >> 24);
      }
    }
  };
  if (workers_ <= 1 || tiles.size() <= 1) {
    for (const auto& t : tiles) run(t);
  } else {
    std::atomic<size_t> next{0};
    {
      std::vector<std::jthread> pool;
      unsigned n = std::min<unsigned>(workers_, unsigned(tiles.size()));
      for (unsigned k = 0; k < n; ++k)
        pool.emplace_back([&] {
          for (size_t i = next++; i < tiles.size(); i = next++) run(tiles[i]);
        });
    }
  }
  ops_.clear();
  return out;
}

}  // namespace folimo::render
