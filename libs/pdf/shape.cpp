// Preset shapes as vector outlines, with shadows, glows and soft edges drawn
// as stacks of grown or shrunk semi-transparent copies.

#include <algorithm>
#include <cmath>

#include "pdf/lib.h"

namespace folimo::pdf {

using doc::ShapeKind;
using writer::PathBuilder;

namespace {

constexpr float kCircle = 0.5522848f;

bool line_like(ShapeKind k) {
  return k == ShapeKind::line || k == ShapeKind::straightConnector || k == ShapeKind::elbowConnector ||
         k == ShapeKind::curvedConnector;
}

void polygon(PathBuilder& b, std::initializer_list<std::pair<float, float>> pts) {
  bool first = true;
  for (auto [px, py] : pts) {
    if (first)
      b.move_to(px, py);
    else
      b.line_to(px, py);
    first = false;
  }
  b.close();
}

void ellipse(PathBuilder& b, float cx, float cy, float rx, float ry) {
  float kx = kCircle * rx, ky = kCircle * ry;
  b.move_to(cx + rx, cy);
  b.cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  b.cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  b.cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  b.cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  b.close();
}

float clamp_width(float w) { return std::isfinite(w) ? std::clamp(w, 0.25f, 200.0f) : 0.75f; }

writer::Fill solid_fill(doc::Rgb c, float opacity) {
  return writer::solid_fill(c, std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f);
}

}  // namespace

writer::Path shape_path(ShapeKind kind, float x, float y, float w, float h, bool has_adj, uint32_t adj) {
  if (!usable(x) || !usable(y) || !usable(w) || !usable(h)) return std::nullopt;
  if (line_like(kind)) {
    if (!(std::max(w, h) > 0 && std::min(w, h) >= 0)) return std::nullopt;
  } else if (!(w > 0 && h > 0)) {
    return std::nullopt;
  }
  float cx = x + w / 2, cy = y + h / 2;
  PathBuilder b;
  switch (kind) {
    case ShapeKind::rectangle:
    case ShapeKind::textBox:
    case ShapeKind::freeform:
      polygon(b, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
      break;
    case ShapeKind::roundedRectangle: {
      float t = has_adj ? static_cast<float>(std::min<uint32_t>(adj, 50000)) / 100000.0f : 0.16f;
      float r = std::max(0.0f, std::min(w, h)) * t;
      float k = 0.44771522f * r;
      b.move_to(x + r, y);
      b.line_to(x + w - r, y);
      b.cubic_to(x + w - k, y, x + w, y + k, x + w, y + r);
      b.line_to(x + w, y + h - r);
      b.cubic_to(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h);
      b.line_to(x + r, y + h);
      b.cubic_to(x + k, y + h, x, y + h - k, x, y + h - r);
      b.line_to(x, y + r);
      b.cubic_to(x, y + k, x + k, y, x + r, y);
      b.close();
      break;
    }
    case ShapeKind::ellipse:
      ellipse(b, cx, cy, w / 2, h / 2);
      break;
    case ShapeKind::flowchartOr:
      ellipse(b, cx, cy, w / 2, h / 2);
      b.move_to(x, cy);
      b.line_to(x + w, cy);
      b.move_to(cx, y);
      b.line_to(cx, y + h);
      break;
    case ShapeKind::triangle:
      polygon(b, {{cx, y}, {x + w, y + h}, {x, y + h}});
      break;
    case ShapeKind::rightTriangle:
      polygon(b, {{x, y}, {x + w, y + h}, {x, y + h}});
      break;
    case ShapeKind::diamond:
      polygon(b, {{cx, y}, {x + w, cy}, {cx, y + h}, {x, cy}});
      break;
    case ShapeKind::arrow: {
      float s = 0.2f * h, head = x + w - h / 2;
      polygon(b, {{x, cy - s}, {head, cy - s}, {head, y}, {x + w, cy}, {head, y + h}, {head, cy + s}, {x, cy + s}});
      break;
    }
    case ShapeKind::star: {
      for (int i = 0; i < 10; ++i) {
        double a = i * M_PI / 5 - M_PI / 2;
        float f = i % 2 == 0 ? 1.0f : 0.4f;
        float px = cx + static_cast<float>(std::cos(a)) * w / 2 * f;
        float py = cy + static_cast<float>(std::sin(a)) * h / 2 * f;
        if (i == 0)
          b.move_to(px, py);
        else
          b.line_to(px, py);
      }
      b.close();
      break;
    }
    case ShapeKind::heart:
      b.move_to(cx, y + 0.3f * h);
      b.cubic_to(cx, y, x, y, x, y + 0.3f * h);
      b.cubic_to(x, y + 0.6f * h, cx - 0.1f * w, y + 0.75f * h, cx, y + h);
      b.cubic_to(cx + 0.1f * w, y + 0.75f * h, x + w, y + 0.6f * h, x + w, y + 0.3f * h);
      b.cubic_to(x + w, y, cx, y, cx, y + 0.3f * h);
      b.close();
      break;
    case ShapeKind::line:
    case ShapeKind::straightConnector:
    case ShapeKind::elbowConnector:
    case ShapeKind::curvedConnector:
      b.move_to(x, y);
      b.line_to(x + w, y + h);
      break;
  }
  return writer::finish(std::move(b));
}

void shape_effects(writer::Surface& s, ShapeKind kind, bool has_adj, uint32_t adj, float x, float y, float w, float h,
                   const doc::ShapeEffects& fx, float outline_width, bool filled, bool outlined) {
  float ow = clamp_width(outline_width);
  auto band = [&](doc::Rgb color, float d, float alpha, float dx, float dy) {
    if (filled) {
      float t = d + (outlined ? ow / 2 : 0);
      auto p = shape_path(kind, x - t + dx, y - t + dy, w + 2 * t, h + 2 * t, has_adj, adj);
      if (!p) return;
      s.set_stroke(std::nullopt);
      s.set_fill(solid_fill(color, alpha));
      s.draw_path(*p);
    } else if (outlined) {
      float width = ow + 2 * d;
      if (!(width > 0.05f)) return;
      auto p = shape_path(kind, x + dx, y + dy, w, h, has_adj, adj);
      if (!p) return;
      s.set_fill(std::nullopt);
      s.set_stroke(writer::solid_stroke(color, width, writer::LineCap::Butt, writer::LineJoin::Miter,
                                        std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f));
      s.draw_path(*p);
    }
  };
  if (fx.shadow) {
    const auto& sh = *fx.shadow;
    float transparency = doc::clamp_or(sh.transparency, 0, 100, 60);
    float distance = doc::clamp_or(sh.distance, 0, 200, 0);
    float angle = doc::clamp_or(sh.angle, -1e6f, 1e6f, 45);
    double a = std::fmod(static_cast<double>(angle), 360.0);
    if (a < 0) a += 360;
    double th = a * M_PI / 180.0;
    float dx = static_cast<float>(distance * std::cos(th)), dy = static_cast<float>(distance * std::sin(th));
    for (auto [d, alpha] : doc::bands(-sh.blur / 2, sh.blur / 2, 1 - transparency / 100))
      band(sh.color, d, alpha, dx, dy);
  }
  if (fx.glow) {
    const auto& g = *fx.glow;
    float transparency = doc::clamp_or(g.transparency, 0, 100, 60);
    for (auto [d, alpha] : doc::bands(0, g.size, 1 - transparency / 100)) band(g.color, d, alpha, 0, 0);
  }
  s.set_fill(std::nullopt);
  s.set_stroke(std::nullopt);
}

void draw_shape(writer::Surface& s, ShapeKind kind, float x, float y, float w, float h, bool has_adj, uint32_t adj,
                bool fill, doc::Rgb fill_color, bool outline, doc::Rgb outline_color, float outline_width,
                const doc::ShapeEffects& effects) {
  auto path = shape_path(kind, x, y, w, h, has_adj, adj);
  if (!path) return;
  bool filled = fill && kind != ShapeKind::line;
  bool outlined = outline;
  doc::ShapeEffects fx = effects.sanitized();
  if ((fx.shadow || fx.glow || fx.softEdge) && (filled || outlined))
    shape_effects(s, kind, has_adj, adj, x, y, w, h, fx, outline_width, filled, outlined);
  if (filled && fx.softEdge) {
    s.set_stroke(std::nullopt);
    float r = std::max(0.0f, std::min(*fx.softEdge, std::min(w, h) / 2));
    for (auto [d, alpha] : doc::bands(-r, 0, 1)) {
      auto p = shape_path(kind, x - d, y - d, w + 2 * d, h + 2 * d, has_adj, adj);
      if (!p) continue;
      s.set_fill(solid_fill(fill_color, alpha));
      s.draw_path(*p);
    }
    s.set_fill(std::nullopt);
    return;
  }
  if (!filled && !outlined) return;
  if (filled)
    s.set_fill(solid_fill(fill_color, 1));
  else
    s.set_fill(std::nullopt);
  if (outlined)
    s.set_stroke(writer::solid_stroke(outline_color, clamp_width(outline_width), writer::LineCap::Butt,
                                      writer::LineJoin::Miter));
  else
    s.set_stroke(std::nullopt);
  s.draw_path(*path);
  s.set_fill(std::nullopt);
  s.set_stroke(std::nullopt);
}

}  // namespace folimo::pdf
