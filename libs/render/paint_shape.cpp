// Preset shapes with their soft effects (shadow, glow, soft edge drawn as
// bands of grown or shrunk copies), and text art.
#include <cmath>

#include "doc/effects.h"
#include "layout/display/curve.h"
#include "layout/display/wordart.h"
#include "render/paint_parts.h"
#include "render/shapes.h"

namespace folimo::render::paint {

namespace {
Stroke round_stroke(double width) { return Stroke{width, Join::Round, Cap::Round, 4, {}, 0}; }
}  // namespace

void shape(Ctx& c, const Draw::Shape& item, const Transform& t) {
  Canvas& canvas = c.canvas;
  const RenderOptions& o = c.options;
  double x0 = item.rect.x, y0 = item.rect.y, x1 = x0 + double(item.rect.w), y1 = y0 + double(item.rect.h);
  auto outline = [&](double a0, double b0, double a1, double b1) {
    return shape_path(item.kind, a0, b0, a1, b1, item.corner);
  };
  bool filled = item.fill.has_value() && item.kind != doc::ShapeKind::line;
  bool outlined = item.stroke.has_value();
  doc::ShapeEffects fx = item.effects.sanitized();
  canvas.set_transform(t);
  canvas.set_fill_rule(FillRule::NonZero);
  if ((fx.shadow || fx.glow || fx.softEdge) && (filled || outlined)) {
    double wb = std::isfinite(item.stroke_width) ? std::clamp(double(item.stroke_width), 0.25, 200.0) : 0.75;
    auto band_copy = [&](double d, double dx, double dy) {
      if (filled) {
        double grow = d + (outlined ? wb / 2 : 0);
        double a0 = x0 - grow + dx, b0 = y0 - grow + dy, a1 = x1 + grow + dx, b1 = y1 + grow + dy;
        if (a0 < a1 && b0 < b1) canvas.fill_path(outline(a0, b0, a1, b1));
      } else {
        double w = 2 * d + wb;
        if (w > 0.05) {
          canvas.set_stroke(round_stroke(w));
          canvas.stroke_path(outline(x0 + dx, y0 + dy, x1 + dx, y1 + dy));
        }
      }
    };
    auto transparency = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 60.0f; };
    if (fx.shadow) {
      auto [dx, dy] = fx.shadow->offset();
      float tr = transparency(fx.shadow->transparency), b = fx.shadow->blur;
      Rgb col = o.ink(fx.shadow->color);
      for (auto [d, a] : doc::bands(-b / 2, b / 2, 1 - tr / 100)) {
        canvas.set_paint(color_of(col, a));
        band_copy(d, dx, dy);
      }
    }
    if (fx.glow) {
      float tr = transparency(fx.glow->transparency);
      Rgb col = o.ink(fx.glow->color);
      for (auto [d, a] : doc::bands(0, fx.glow->size, 1 - tr / 100)) {
        canvas.set_paint(color_of(col, a));
        band_copy(d, 0, 0);
      }
    }
  }
  if (filled && fx.softEdge) {
    double r = std::min(double(*fx.softEdge), std::min(double(item.rect.w), double(item.rect.h)) / 2);
    Rgb col = o.ink(*item.fill);
    for (auto [d, a] : doc::bands(r > 0 ? float(-r) : -0.0f, 0, 1)) {
      double a0 = x0 - d, b0 = y0 - d, a1 = x1 + d, b1 = y1 + d;
      if (!(a0 < a1 && b0 < b1)) continue;
      canvas.set_paint(color_of(col, a));
      canvas.fill_path(outline(a0, b0, a1, b1));
    }
    return;
  }
  auto path = std::make_shared<const Path>(outline(x0, y0, x1, y1));
  if (item.fill) {
    canvas.set_paint(color_of(o.ink(*item.fill)));
    if (item.kind != doc::ShapeKind::line) canvas.fill_path(path);
  }
  if (outlined) {
    double w = std::isnan(item.stroke_width) ? 0.25 : std::max(double(item.stroke_width), 0.25);
    canvas.set_paint(color_of(o.ink(*item.stroke)));
    canvas.set_stroke(round_stroke(w));
    canvas.stroke_path(path);
  }
}

void art_text(Ctx& c, const Draw::ArtText& item, const Transform& t, const Box& visible) {
  auto b = layout::display::curve::bounds(item.outline);
  if (!b || !std::isfinite(b->x0) || !std::isfinite(b->y0) || !std::isfinite(b->x1) || !std::isfinite(b->y1)) return;
  Box grown{b->x0 - 200, b->y0 - 200, b->x1 + 200, b->y1 + 200};
  if (!grown.touches(visible)) return;
  namespace wa = layout::display::wordart;
  const RenderOptions& o = c.options;
  c.canvas.set_transform(t);
  c.canvas.set_fill_rule(FillRule::NonZero);
  for (const auto& layer : wa::art_layers(item.outline, *item.effects, item.color, item.alpha)) {
    if (const auto* solid = std::get_if<wa::Solid>(&layer.paint)) {
      c.canvas.set_paint(color_of(o.ink(solid->color), solid->alpha));
    } else {
      const auto& g = std::get<wa::Gradient>(layer.paint);
      std::vector<Stop> stops;
      for (const auto& s : g.stops) {
        Rgb col = o.ink(s.color);
        double a = std::floor((std::isfinite(s.alpha) ? std::clamp(s.alpha, 0.0f, 1.0f) : 0.0f) * 255) / 255;
        double pos = std::isfinite(s.pos) ? std::clamp(double(s.pos), 0.0, 1.0) : 0.0;
        stops.push_back({pos, {col.r / 255.0, col.g / 255.0, col.b / 255.0, a}});
      }
      c.canvas.set_paint(
          LinearPaint{{g.from.first, g.from.second}, {g.to.first, g.to.second}, std::move(stops), Extend::Pad});
    }
    if (layer.stroke) {
      double w = std::isfinite(*layer.stroke) ? std::clamp(double(*layer.stroke), 0.1, 400.0) : 0.1;
      c.canvas.set_stroke(round_stroke(w));
      c.canvas.stroke_path(layer.path);
    } else {
      c.canvas.fill_path(layer.path);
    }
  }
}

}  // namespace folimo::render::paint
