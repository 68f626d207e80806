#include "layout/display/wordart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/effects.h"
#include "layout/display/curve.h"

namespace folimo::layout::display::wordart {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = 0.017453292f;
constexpr double kFlatness = 0.05;
constexpr int kMaxPieces = 256;
constexpr float kItalicSkew = -0.21f;

std::pair<float, float> wave(float u, float adj) {
  float s = adj * std::sin(2 * kPi * u);
  return {adj - s, 1 - adj - s};
}
std::pair<float, float> slant_up(float u, float adj) { return {(1 - u) * adj, 1 - u * adj}; }
std::pair<float, float> slant_down(float u, float adj) { return {u * adj, 1 - (1 - u) * adj}; }
std::pair<float, float> inflate(float u, float adj) {
  float t = adj * (1 + std::sin(-kPi * u));
  return {t, 1 - t};
}
std::pair<float, float> deflate(float u, float adj) {
  float s = adj * std::sin(kPi * u);
  return {s, 1 - s};
}
std::pair<float, float> chevron_up(float u, float adj) {
  float e = std::abs(2 * u - 1);
  return {adj * e, 1 - (1 - e) * adj};
}
std::pair<float, float> chevron_down(float u, float adj) {
  float e = std::abs(2 * u - 1);
  return {(1 - e) * adj, 1 - e * adj};
}
std::pair<float, float> triangle_up(float u, float adj) { return {std::abs(2 * u - 1) * adj, 1}; }
std::pair<float, float> triangle_down(float u, float adj) { return {0, 1 - std::abs(2 * u - 1) * adj}; }

struct EnvelopePreset {
  std::string_view name;
  Envelope f;
  float dflt, largest;
};

constexpr EnvelopePreset kEnvelopes[] = {
    {"textWave1", wave, 0.125f, 0.3f},
    {"textSlantUp", slant_up, 0.4f, 0.9f},
    {"textSlantDown", slant_down, 0.4f, 0.9f},
    {"textInflate", inflate, 0.3f, 0.45f},
    {"textDeflate", deflate, 0.3f, 0.45f},
    {"textChevron", chevron_up, 0.4f, 0.9f},
    {"textChevronInverted", chevron_down, 0.4f, 0.9f},
    {"textTriangle", triangle_up, 0.5f, 0.9f},
    {"textTriangleInverted", triangle_down, 0.5f, 0.9f},
};

float finite_or(float v, float d) { return std::isfinite(v) ? v : d; }

}  // namespace

std::optional<Warp> Warp::make(const doc::TextWarp& tw, float x, float y, float w, float h, float k) {
  if (!(w > 0.5f) || !(h > 0.5f) || std::isinf(w) || !std::isfinite(h)) return std::nullopt;
  Warp out;
  out.x_ = x;
  out.y_ = y;
  out.w_ = w;
  out.h_ = h;
  for (const EnvelopePreset& e : kEnvelopes) {
    if (tw.preset != e.name) continue;
    out.kind_ = Kind::envelope;
    out.envelope_ = e.f;
    auto v = tw.adj_value("adj");
    out.adj_ = v ? std::clamp(float(double(*v) / 100000.0), 0.0f, e.largest) : e.dflt;
    return out;
  }
  float arc = kPi;
  for (const auto& [name, value] : tw.adj)
    if (name == "adj") {
      arc = std::clamp(float(double(value) / 60000.0), 10.0f, 350.0f) * kDegToRad;
      break;
    }
  if (tw.preset == "textArchUp") {
    out.start_ = arc / 2 + kPi / 2;
    out.sweep_ = -arc;
    out.outward_ = true;
  } else if (tw.preset == "textArchDown") {
    out.start_ = 3 * kPi / 2 - arc / 2;
    out.sweep_ = arc;
    out.outward_ = false;
  } else if (tw.preset == "textCircle") {
    out.start_ = 4.692389f;
    out.sweep_ = -6.2431855f;
    out.outward_ = true;
  } else {
    return std::nullopt;
  }
  out.kind_ = Kind::arc;
  float kk = std::isfinite(k) ? std::clamp(k, 0.0f, 10.0f) : 0.2f;
  out.thickness_ = std::clamp(std::abs(out.sweep_) * kk, 0.08f, 0.6f);
  return out;
}

std::pair<float, float> Warp::map(float u, float v) const {
  u = finite_or(u, 0);
  v = finite_or(v, 0);
  if (kind_ == Kind::envelope) {
    auto [top, bottom] = envelope_(std::clamp(u, -1.0f, 2.0f), adj_);
    float yy = top + v * (bottom - top);
    return {x_ + u * w_, y_ + yy * h_};
  }
  float theta = start_ + u * sweep_;
  float r = outward_ ? 1 - v * thickness_ : (1 - thickness_) + v * thickness_;
  float cx = x_ + w_ / 2, cy = y_ + h_ / 2;
  return {cx + std::cos(theta) * w_ / 2 * r, cy - std::sin(theta) * h_ / 2 * r};
}

CurvePath glyph_path(const fonts::FontFace& face, const std::vector<Draw::Glyph>& glyphs, bool synth_italic,
                     float size) {
  CurvePath out;
  double c = double(size) / std::max(face.units_per_em, 1.0);
  double skew = synth_italic ? kItalicSkew : 0.0;
  auto& db = fonts::FontDb::global();
  for (const Draw::Glyph& g : glyphs) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
    auto outline = db.outline(face, g.gid);
    if (!outline || outline->empty()) continue;
    fonts::Affine t{c, 0, c * skew, c, double(g.x), double(g.y)};
    for (fonts::PathEl el : *outline) {
      for (auto& p : el.p) p = t.apply(p);
      out.push_back(el);
    }
  }
  return out;
}

CurvePath warp_path(const CurvePath& path, double x0, double y0, double w, double h, const Warp& warp) {
  CurvePath flat = curve::flatten(path, kFlatness);
  CurvePath out;
  out.reserve(flat.size());
  double step = std::max(w / 96.0, 0.25);
  auto mapped = [&](fonts::Point p) {
    float u = float((p.x - x0) / w), v = float((p.y - y0) / h);
    auto [mx, my] = warp.map(finite_or(u, 0), finite_or(v, 0));
    return fonts::Point{double(mx), double(my)};
  };
  std::optional<fonts::Point> last;
  for (const fonts::PathEl& el : flat) {
    switch (el.kind) {
      case fonts::PathEl::Kind::MoveTo: {
        fonts::Point m = mapped(el.p[0]);
        out.push_back(curve::move_to(m.x, m.y));
        last = el.p[0];
        break;
      }
      case fonts::PathEl::Kind::LineTo: {
        fonts::Point p = el.p[0];
        if (!last) {
          fonts::Point m = mapped(p);
          out.push_back(curve::move_to(m.x, m.y));
        } else {
          fonts::Point q = *last;
          double n = std::ceil(std::hypot(p.x - q.x, p.y - q.y) / step);
          int count = (std::isfinite(n) && n > 0) ? int(std::clamp(n, 1.0, double(kMaxPieces))) : 1;
          for (int i = 1; i <= count; ++i) {
            double f = double(i) / count;
            fonts::Point m = mapped({q.x + f * (p.x - q.x), q.y + f * (p.y - q.y)});
            out.push_back(curve::line_to(m.x, m.y));
          }
        }
        last = p;
        break;
      }
      case fonts::PathEl::Kind::Close:
        out.push_back(curve::close());
        break;
      default:
        break;  // flattening leaves no curves
    }
  }
  return out;
}

namespace {

float keep(float transparency) { return 1 - transparency / 100; }

float clamped_transparency(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 100.0f) : 60.0f; }

CurvePath moved(const CurvePath& p, double dx, double dy) { return fonts::transformed(p, {1, 0, 0, 1, dx, dy}); }

}  // namespace

std::vector<ArtLayer> art_layers(const CurvePath& path, const doc::TextEffects& raw, Rgb color, float opacity) {
  std::vector<ArtLayer> out;
  auto b = curve::bounds(path);
  if (!b || !std::isfinite(b->x0) || !std::isfinite(b->y0) || !std::isfinite(b->x1) || !std::isfinite(b->y1))
    return out;
  doc::TextEffects fx = raw.sanitized();
  float alpha = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  float x0 = float(b->x0), y0 = float(b->y0), x1 = float(b->x1), y1 = float(b->y1);

  std::optional<Paint> fill;
  Rgb main = color;
  bool main_from_outline = false;
  if (!fx.fill) {
    fill = Solid{color, alpha};
  } else if (auto* s = std::get_if<doc::TextFillSolid>(&fx.fill->v)) {
    fill = Solid{s->color, keep(s->transparency) * alpha};
    main = s->color;
  } else if (auto* g = std::get_if<doc::TextFillGradient>(&fx.fill->v)) {
    Gradient gr;
    for (const doc::GradStop& st : g->stops)
      gr.stops.push_back({st.pos / 100, st.color, keep(st.transparency) * alpha});
    float th = g->angle * kDegToRad;
    float cs = std::cos(th), sn = std::sin(th);
    float h = (std::abs(cs) * (x1 - x0) + std::abs(sn) * (y1 - y0)) / 2;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    gr.from = {cx - h * cs, cy - h * sn};
    gr.to = {cx + h * cs, cy + h * sn};
    if (!g->stops.empty())
      main = g->stops[g->stops.size() / 2].color;
    else
      main_from_outline = true;
    fill = std::move(gr);
  } else {
    main_from_outline = true;  // a "none" fill
  }
  if (main_from_outline) main = fx.outline ? fx.outline->color.value_or(color) : color;

  if (fx.reflection) {
    const doc::Reflection& r = *fx.reflection;
    float dist = r.distance;
    CurvePath mirrored = fonts::transformed(path, {1, 0, 0, -1, 0, 2.0 * double(y1) + double(dist)});
    float top = y1 + dist;
    float len = (y1 - y0) * std::max(r.size / 100, 0.01f);
    Gradient gr;
    gr.stops = {{0, main, keep(r.transparency) * alpha}, {1, main, 0}};
    gr.from = {x0, top};
    gr.to = {x0, top + len};
    out.push_back({std::move(mirrored), std::move(gr), std::nullopt});
  }
  if (fx.shadow) {
    const doc::Shadow& s = *fx.shadow;
    float a = std::isfinite(s.angle) ? std::clamp(s.angle, -1000000.0f, 1000000.0f) : 45.0f;
    float d = std::isfinite(s.distance) ? std::clamp(s.distance, 0.0f, 200.0f) : 0.0f;
    CurvePath sp = moved(path, std::cos(a * kDegToRad) * d, std::sin(a * kDegToRad) * d);
    float sa = keep(clamped_transparency(s.transparency)) * alpha;
    for (auto [off, ba] : doc::bands(0, s.blur / 2, sa)) {
      out.push_back({sp, Solid{s.color, ba}, std::nullopt});
      if (off > 0.05f) out.push_back({sp, Solid{s.color, ba}, 2 * off});
    }
  }
  if (fx.glow) {
    const doc::Glow& g = *fx.glow;
    float ga = keep(clamped_transparency(g.transparency)) * alpha;
    for (auto [off, ba] : doc::bands(0, g.size, ga))
      if (off > 0.05f) out.push_back({path, Solid{g.color, ba}, 2 * off});
  }
  if (fill) out.push_back({path, std::move(*fill), std::nullopt});
  if (fx.outline) {
    const doc::TextOutline& o = *fx.outline;
    out.push_back({path, Solid{o.color.value_or(color), keep(o.transparency) * alpha}, std::max(o.width, 0.25f)});
  }
  return out;
}

}  // namespace folimo::layout::display::wordart
