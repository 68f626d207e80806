// Filled rectangles, lines, ink strokes and vector paths.
#include <cmath>

#include "layout/display/objects.h"
#include "render/paint_parts.h"

namespace folimo::render::paint {

namespace {
using K = fonts::PathEl::Kind;

Stroke round_stroke(double width, std::vector<double> dash = {}) {
  return Stroke{width, Join::Round, Cap::Round, 4, std::move(dash), 0};
}

bool usable(float v) { return std::isfinite(v) && std::abs(v) < 1e6f; }
}  // namespace

void fill(Ctx& c, const Draw::Fill& item, const Transform& t, const Box& visible) {
  double x0 = item.rect.x, y0 = item.rect.y, x1 = x0 + double(item.rect.w), y1 = y0 + double(item.rect.h);
  if (!Box{x0, y0, x1, y1}.touches(visible)) return;
  Rgb colour = item.backdrop ? c.options.ink_bg(item.color) : c.options.ink(item.color);
  c.canvas.set_transform(t);
  c.canvas.set_paint(color_of(colour, item.alpha));
  c.canvas.set_fill_rule(FillRule::NonZero);
  c.canvas.fill_rect(x0, y0, x1, y1);
}

void line(Ctx& c, const Draw::Line& item, const Transform& t) {
  c.canvas.set_transform(t);
  c.canvas.set_paint(color_of(c.options.ink_text(item.color, item.backdrop), item.alpha));
  double w = item.width;
  double x0 = item.x0, y0 = item.y0, x1 = item.x1, y1 = item.y1;
  auto segment = [](double ax, double ay, double bx, double by) {
    return Path{{K::MoveTo, {{ax, ay}}}, {K::LineTo, {{bx, by}}}};
  };
  switch (item.style) {
    case 1:
      c.canvas.set_stroke(round_stroke(w, {w, 2 * w}));
      c.canvas.stroke_path(segment(x0, y0, x1, y1));
      break;
    case 2:
      c.canvas.set_stroke(round_stroke(w, {4 * w, 2 * w}));
      c.canvas.stroke_path(segment(x0, y0, x1, y1));
      break;
    case 3:
      c.canvas.set_stroke(round_stroke(0.6 * w));
      c.canvas.stroke_path(segment(x0, y0 - 0.9 * w, x1, y1 - 0.9 * w));
      c.canvas.stroke_path(segment(x0, y0 + 0.9 * w, x1, y1 + 0.9 * w));
      break;
    case 4: {
      double xs = std::min(x0, x1), xe = std::max(x0, x1);
      double a = std::max(1.2 * w, 0.8);
      Path wave{{K::MoveTo, {{xs, y0}}}};
      double x = xs;
      for (int i = 1; x < xe && x - xs < 20000; ++i) {
        double xn = std::min(x + 2 * a, xe);
        if (x >= xn) break;
        wave.push_back({K::QuadTo, {{(x + xn) / 2, i % 2 == 1 ? y0 - a : y0 + a}, {xn, y0}}});
        x = xn;
      }
      c.canvas.set_stroke(round_stroke(0.8 * w));
      c.canvas.stroke_path(std::move(wave));
      break;
    }
    default:
      c.canvas.set_stroke(round_stroke(w));
      c.canvas.stroke_path(segment(x0, y0, x1, y1));
      break;
  }
}

void polyline(Ctx& c, const Draw::Polyline& item, const Transform& t, const Box& visible) {
  Path p;
  for (const auto& [x, y] : item.points) {
    if (!usable(x) || !usable(y)) continue;
    p.push_back({p.empty() ? K::MoveTo : K::LineTo, {{x, y}}});
  }
  if (p.empty()) return;
  if (p.size() == 1) p.push_back({K::LineTo, {p[0].p[0]}});
  Box b = *path_bounds(p);
  double width = std::isfinite(item.width) ? std::clamp(double(item.width), 0.25, 200.0) : 1.0;
  // A non-finite width would make every box miss: the width painted grows it instead.
  double g = std::isfinite(item.width) ? double(item.width) : width;
  if (!Box{b.x0 - g, b.y0 - g, b.x1 + g, b.y1 + g}.touches(visible)) return;
  c.canvas.set_transform(t);
  c.canvas.set_paint(color_of(c.options.ink(item.color), item.alpha));
  c.canvas.set_stroke(round_stroke(width));
  c.canvas.stroke_path(std::move(p));
}

void path(Ctx& c, const Draw::Path& item, const Transform& t) {
  Path p = layout::display::seg_path(item.segs);
  if (p.empty()) return;
  auto shared = std::make_shared<const Path>(std::move(p));
  c.canvas.set_transform(t);
  if (item.fill) {
    c.canvas.set_paint(color_of(c.options.ink(*item.fill)));
    c.canvas.set_fill_rule(FillRule::NonZero);
    c.canvas.fill_path(shared);
  }
  if (item.stroke) {
    double w = std::isfinite(item.width) && item.width > 0 ? std::clamp(double(item.width), 0.25, 200.0) : 0.75;
    c.canvas.set_paint(color_of(c.options.ink(*item.stroke)));
    c.canvas.set_stroke(round_stroke(w));
    c.canvas.stroke_path(shared);
  }
}

}  // namespace folimo::render::paint
