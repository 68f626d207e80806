#include "render/color_glyph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "fonts/shape.h"
#include "image/image.h"
#include "image/probe.h"
#include "render/media.h"

namespace folimo::render {
namespace color_glyph {

namespace {

struct Key {
  uint32_t face, glyph, bucket;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = (uint64_t(k.face) << 32 | k.glyph) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (uint64_t(k.bucket) * 0xC2B2AE3D27D4EB4Full));
  }
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<Key, SharedDrawable, KeyHash> map;
  uint64_t bytes = 0;
};

Cache& cache() {
  static auto* c = new Cache();
  return *c;
}

uint64_t cost_of(const SharedDrawable& d) {
  uint64_t cost = 64;
  if (!d) return cost;
  if (const auto* b = std::get_if<Bitmap>(d.get()))
    cost += b->pixmap ? uint64_t(b->pixmap->width()) * b->pixmap->height() * 4 : 0;
  else
    cost += 64 * std::get<Paint>(*d).ops.size();
  return cost;
}

bool usable(const Transform& t) { return t.finite() && std::abs(t.det()) >= 1e-12; }

bool small_finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1e7 && std::abs(p.y) < 1e7;
}

}  // namespace

uint32_t size_bucket(double ppem) {
  if (!std::isfinite(ppem)) return 64;
  double n = std::ceil(std::clamp(ppem, 1.0, 4096.0));
  return std::bit_ceil(uint32_t(n));
}

std::optional<Drawable> build(const fonts::FontFace& face, uint32_t glyph, uint32_t bucket) {
  auto data = face.color_glyph(glyph, float(bucket));
  if (!data) return std::nullopt;
  if (auto* ops = std::get_if<fonts::ColorGlyphData::Ops>(&data->v)) return Paint{std::move(ops->ops)};
  if (const auto* raw = std::get_if<fonts::ColorGlyphData::Bgra>(&data->v)) {
    uint32_t w = raw->at.width, h = raw->at.height;
    if (w < 1 || w > 65535 || h < 1 || h > 65535 || raw->data.size() < size_t(w) * h * 4) return std::nullopt;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      const uint8_t* s = raw->data.data() + i * 4;
      uint8_t a = s[3];
      rgba[i * 4] = std::min(s[2], a);
      rgba[i * 4 + 1] = std::min(s[1], a);
      rgba[i * 4 + 2] = std::min(s[0], a);
      rgba[i * 4 + 3] = a;
    }
    auto pm = Pixmap::from_premul_rgba(w, h, rgba);
    if (!pm) return std::nullopt;
    return Bitmap{std::make_shared<const Pixmap>(std::move(*pm)), raw->at.x0, raw->at.y0, raw->at.x1, raw->at.y1};
  }
  const auto& png = std::get<fonts::ColorGlyphData::Png>(data->v);
  uint32_t dw = png.at.width, dh = png.at.height;
  if (dw < 1 || dw > 2048 || dh < 1 || dh > 2048) return std::nullopt;
  if (image::guess_format(png.data) != image::Format::png) return std::nullopt;
  auto dims = image::dimensions(png.data);
  if (!dims || dims->first < 1 || dims->first > dw || dims->second < 1 || dims->second > dh) return std::nullopt;
  image::Limits limits{dw, dh, uint64_t(dw) * dh * 8 + 65536};
  auto img = image::decode(png.data, limits);
  if (!img || img->width < 1 || img->width > dw || img->height < 1 || img->height > dh) return std::nullopt;
  auto pm = premul_pixmap(img->width, img->height, img->rgba);
  if (!pm) return std::nullopt;
  return Bitmap{std::make_shared<const Pixmap>(std::move(*pm)), png.at.x0, png.at.y0, png.at.x1, png.at.y1};
}

SharedDrawable drawable(const fonts::FontFace& face, uint32_t glyph, bool use_cache, double ppem) {
  uint32_t bucket = size_bucket(ppem);
  auto make = [&]() -> SharedDrawable {
    auto d = build(face, glyph, bucket);
    return d ? std::make_shared<const Drawable>(std::move(*d)) : nullptr;
  };
  if (!use_cache) return make();
  Key key{face.id, glyph, bucket};
  Cache& c = cache();
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.map.find(key); it != c.map.end()) return it->second;
  }
  SharedDrawable value = make();
  uint64_t cost = cost_of(value);
  std::lock_guard lock(c.mutex);
  if (c.map.size() >= kCacheEntries || c.bytes + cost > kCacheBytes) {
    c.map.clear();
    c.bytes = 0;
  }
  if (cost > kCacheBytes) return value;
  if (auto it = c.map.find(key); it != c.map.end()) {
    c.bytes -= std::min(c.bytes, cost_of(it->second));
    it->second = value;
  } else {
    c.map.emplace(key, value);
  }
  c.bytes = c.bytes + cost < c.bytes ? UINT64_MAX : c.bytes + cost;
  return value;
}

size_t cache_size() {
  std::lock_guard lock(cache().mutex);
  return cache().map.size();
}

uint64_t cache_bytes() {
  std::lock_guard lock(cache().mutex);
  return cache().bytes;
}

namespace {

Blend blend_of(uint8_t mode) {
  if (mode <= 27) return Blend(mode);  // COLR numbers the modes as Blend lists them
  return Blend::SourceOver;
}

struct Painter {
  Canvas& canvas;
  Color foreground;
  double upem;

  Color color(const fonts::color::Color& c) const {
    if (const auto* rgba = std::get_if<fonts::color::Rgba>(&c))
      return {rgba->r / 255.0, rgba->g / 255.0, rgba->b / 255.0, rgba->a / 255.0};
    Color f = foreground;
    float a = std::get<fonts::color::Foreground>(c).alpha;
    if (std::isfinite(a)) f.a *= std::clamp(double(a), 0.0, 1.0);
    return f;
  }

  std::vector<Stop> stops(const std::vector<fonts::color::Stop>& in) const {
    std::vector<Stop> out;
    for (const auto& s : in) out.push_back({std::clamp(double(s.offset), -1e6, 1e6), color(s.color)});
    return out;
  }

  static Extend extend(fonts::color::Extend e) {
    return e == fonts::color::Extend::Repeat    ? Extend::Repeat
           : e == fonts::color::Extend::Reflect ? Extend::Reflect
                                                : Extend::Pad;
  }

  // The brush as a paint; none when nothing is to be drawn.
  std::optional<render::Paint> paint(const fonts::color::Paint& p) const {
    using namespace fonts::color;
    if (const auto* s = std::get_if<Solid>(&p)) return color(s->color);
    auto graded = [&](const std::vector<fonts::color::Stop>& raw, auto make) -> std::optional<render::Paint> {
      if (raw.empty()) return std::nullopt;
      auto st = stops(raw);
      if (st.size() == 1) return st[0].color;
      return make(std::move(st));
    };
    if (const auto* l = std::get_if<Linear>(&p)) {
      if (!small_finite(l->p0) || !small_finite(l->p1)) return std::nullopt;
      return graded(l->stops, [&](std::vector<Stop> st) -> render::Paint {
        return LinearPaint{l->p0, l->p1, std::move(st), extend(l->extend)};
      });
    }
    if (const auto* r = std::get_if<Radial>(&p)) {
      bool ok = small_finite(r->c0) && small_finite(r->c1) && std::isfinite(r->r0) && std::abs(r->r0) < 1e7 &&
                std::isfinite(r->r1) && r->r1 > 0 && r->r1 < 1e7;
      if (!ok) {
        if (r->stops.empty()) return std::nullopt;
        return color(r->stops.back().color);
      }
      return graded(r->stops, [&](std::vector<Stop> st) -> render::Paint {
        return RadialPaint{r->c0, std::max(r->r0, 0.0), r->c1, r->r1, std::move(st), extend(r->extend)};
      });
    }
    const auto& s = std::get<Sweep>(p);
    if (!small_finite(s.center) || !std::isfinite(s.start_angle) || !std::isfinite(s.end_angle) ||
        std::abs(s.start_angle) >= 1e7 || std::abs(s.end_angle) >= 1e7)
      return std::nullopt;
    double a0 = s.start_angle, a1 = s.end_angle;
    if (a0 == a1) {
      if (s.extend != fonts::color::Extend::Pad) return std::nullopt;
      a1 += 0.01;
    }
    constexpr double rad = std::numbers::pi / 180;
    return graded(s.stops, [&](std::vector<Stop> st) -> render::Paint {
      return SweepPaint{s.center, a0 * rad, a1 * rad, std::move(st), extend(s.extend)};
    });
  }
};

}  // namespace

void draw(Canvas& canvas, const Drawable& d, const Transform& t, const Color& foreground, double units_per_em,
          float opacity) {
  if (!usable(t)) return;
  double upem = std::isnormal(units_per_em) && units_per_em > 0 ? units_per_em : 1000;
  bool layer = std::isfinite(opacity) && std::max(opacity, 0.0f) < 1;
  if (layer) {
    canvas.set_transform(t);
    canvas.push_layer(std::nullopt, std::max(opacity, 0.0f));
  }
  if (const auto* bm = std::get_if<Bitmap>(&d)) {
    if (bm->pixmap) {
      canvas.set_transform(t);
      Transform place =
          Transform::translate(bm->x0, bm->y0) *
          Transform::scale((bm->x1 - bm->x0) / bm->pixmap->width(), (bm->y1 - bm->y0) / bm->pixmap->height());
      canvas.set_paint(ImagePaint{bm->pixmap, place, false, 1});
      canvas.fill_rect(bm->x0, bm->y0, bm->x1, bm->y1);
    }
  } else {
    Painter painter{canvas, foreground, upem};
    Transform base{t.a, t.b, -t.c, -t.d, t.e, t.f};
    std::vector<Transform> stack{base};
    size_t open = 0;
    for (const auto& op : std::get<Paint>(d).ops) {
      std::visit(
          [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, fonts::ColorOp::PushTransform>) {
              stack.push_back(stack.back() * Transform{o.t.xx, o.t.yx, o.t.xy, o.t.yy, o.t.dx, o.t.dy});
            } else if constexpr (std::is_same_v<T, fonts::ColorOp::PopTransform>) {
              if (stack.size() > 1) stack.pop_back();
            } else if constexpr (std::is_same_v<T, fonts::ColorOp::PushClip>) {
              canvas.set_fill_rule(FillRule::NonZero);
              if (!usable(stack.back())) {
                canvas.push_layer(Path{}, 1);
              } else {
                canvas.set_transform(stack.back());
                canvas.push_layer(o.path, 1);
              }
              ++open;
            } else if constexpr (std::is_same_v<T, fonts::ColorOp::PushLayer>) {
              canvas.set_transform(stack.back());
              canvas.push_layer(std::nullopt, 1, blend_of(o.mode));
              ++open;
            } else if constexpr (std::is_same_v<T, fonts::ColorOp::PopClip> ||
                                 std::is_same_v<T, fonts::ColorOp::PopLayer>) {
              if (open > 0) {
                canvas.pop_layer();
                --open;
              }
            } else {
              const Transform& top = stack.back();
              auto inv = top.invert();
              if (!usable(top) || !inv) return;
              auto brush = painter.paint(o.paint);
              if (!brush) return;
              Transform to_top = *inv * base;
              Path area;
              using K = fonts::PathEl::Kind;
              Point q[4] = {{-upem, -upem}, {2 * upem, -upem}, {2 * upem, 2 * upem}, {-upem, 2 * upem}};
              for (int i = 0; i < 4; ++i) area.push_back({i == 0 ? K::MoveTo : K::LineTo, {to_top.apply(q[i])}});
              area.push_back({K::Close, {}});
              canvas.set_transform(top);
              canvas.set_fill_rule(FillRule::NonZero);
              canvas.set_paint(std::move(*brush));
              canvas.fill_path(area);
            }
          },
          op.op);
    }
    while (open > 0) {
      canvas.pop_layer();
      --open;
    }
  }
  if (layer) canvas.pop_layer();
}

}  // namespace color_glyph

Rendered render_text_line(const fonts::FontFace& face, std::string_view text, float size, float width, float height,
                          float inset, float scale) {
  size = size < 0 || !std::isfinite(size) ? 12 : std::min(size, 1000.0f);
  inset = inset < 0 || !std::isfinite(inset) ? 0 : std::min(inset, 1000.0f);
  scale = scale < 0 || !std::isfinite(scale) ? 1 : std::min(scale, 16.0f);
  if (width < 0 || !std::isfinite(width)) width = 1;
  if (height < 0 || !std::isfinite(height)) height = 1;
  auto pixels = [](float v) {
    double c = std::ceil(double(v));
    uint32_t n = c >= 4294967295.0 ? UINT32_MAX : uint32_t(c);
    return std::clamp(n, 1u, 16000u);
  };
  uint32_t W = pixels(width * scale), H = pixels(height * scale);
  Canvas canvas(W, H, 0);
  canvas.set_paint(Color{1, 1, 1, 1});
  canvas.fill_rect(0, 0, W, H);
  double upem = std::isnormal(face.units_per_em) && face.units_per_em > 0 ? face.units_per_em : 1000;
  double baseline_offset = std::isfinite(face.ascent) ? std::clamp(face.ascent, 0.0, 4 * upem) : 0.8 * upem;
  double k = size / upem;
  double pen = inset, baseline = inset + baseline_offset * k;
  bool colour = face.has_color_glyphs();
  const Color black{0, 0, 0, 1};
  for (const auto& g : fonts::shape(face, text, {}, fonts::identity_hook)) {
    double x = pen + g.x_offset * k, y = baseline - g.y_offset * k;
    Transform t{k * scale, 0, 0, k * scale, x * scale, y * scale};
    color_glyph::SharedDrawable d = colour ? color_glyph::drawable(face, g.glyph_id, false, size * scale) : nullptr;
    if (d) {
      color_glyph::draw(canvas, *d, t, black, upem, 1);
    } else {
      canvas.set_transform(t);
      canvas.set_paint(black);
      canvas.set_fill_rule(FillRule::NonZero);
      canvas.fill_path(face.glyph_outline(g.glyph_id));
    }
    pen += g.x_advance * k;
    if (pen > width) break;
  }
  return canvas.finish();
}

}  // namespace folimo::render
