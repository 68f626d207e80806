#include "render/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/display/page.h"

namespace folimo::render {

namespace {
using K = fonts::PathEl::Kind;

void move_to(Path& p, double x, double y) { p.push_back({K::MoveTo, {{x, y}}}); }
void line_to(Path& p, double x, double y) { p.push_back({K::LineTo, {{x, y}}}); }
void cubic_to(Path& p, Point c1, Point c2, Point e) { p.push_back({K::CubicTo, {c1, c2, e}}); }
void close(Path& p) { p.push_back({K::Close, {}}); }

void polygon(Path& p, std::initializer_list<Point> pts) {
  bool first = true;
  for (Point q : pts) {
    first ? move_to(p, q.x, q.y) : line_to(p, q.x, q.y);
    first = false;
  }
  close(p);
}
}  // namespace

void append_arc(Path& path, double cx, double cy, double rx, double ry, double a0, double a1, bool move,
                double tolerance) {
  double sweep = a1 - a0;
  double r = std::max(std::abs(rx), std::abs(ry));
  int n = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  // Error of one cubic over angle phi: r * 4/27 * sin^6(phi/4) / cos^2(phi/4).
  auto error = [&](int segs) {
    double q = std::abs(sweep) / segs / 4;
    return r * 4.0 / 27.0 * std::pow(std::sin(q), 6) / (std::cos(q) * std::cos(q));
  };
  while (n < 1024 && error(n) > tolerance) n *= 2;
  auto at = [&](double a) { return Point{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
  Point start = at(a0);
  move ? move_to(path, start.x, start.y) : line_to(path, start.x, start.y);
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    double t0 = a0 + step * i, t1 = i + 1 == n ? a1 : a0 + step * (i + 1);
    Point p0 = at(t0), p1 = at(t1);
    Point c1{p0.x - k * rx * std::sin(t0), p0.y + k * ry * std::cos(t0)};
    Point c2{p1.x + k * rx * std::sin(t1), p1.y - k * ry * std::cos(t1)};
    cubic_to(path, c1, c2, p1);
  }
}

Path shape_path(doc::ShapeKind kind, double x0, double y0, double x1, double y1, std::optional<uint32_t> adjustment) {
  using S = doc::ShapeKind;
  Path p;
  double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  constexpr double pi = std::numbers::pi;
  auto ellipse = [&] { append_arc(p, cx, cy, std::abs(w) / 2, std::abs(h) / 2, 0, 2 * pi, true); };
  switch (kind) {
    case S::rectangle:
    case S::textBox:
    case S::freeform:
      polygon(p, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
      break;
    case S::roundedRectangle: {
      float fw = float(w), fh = float(h);
      if (!std::isfinite(fw)) fw = 0;
      if (!std::isfinite(fh)) fh = 0;
      float t = adjustment ? float(std::min<uint32_t>(*adjustment, 50000)) / 100000.0f : 0.16f;
      double r = std::abs(std::max(std::min(fw, fh), 0.0f) * t);
      double nx0 = std::min(x0, x1), nx1 = std::max(x0, x1), ny0 = std::min(y0, y1), ny1 = std::max(y0, y1);
      r = std::min(r, std::min(nx1 - nx0, ny1 - ny0) / 2);
      if (!(r > 0)) {
        polygon(p, {{nx0, ny0}, {nx1, ny0}, {nx1, ny1}, {nx0, ny1}});
        break;
      }
      move_to(p, nx0 + r, ny0);
      line_to(p, nx1 - r, ny0);
      append_arc(p, nx1 - r, ny0 + r, r, r, -pi / 2, 0, false);
      line_to(p, nx1, ny1 - r);
      append_arc(p, nx1 - r, ny1 - r, r, r, 0, pi / 2, false);
      line_to(p, nx0 + r, ny1);
      append_arc(p, nx0 + r, ny1 - r, r, r, pi / 2, pi, false);
      line_to(p, nx0, ny0 + r);
      append_arc(p, nx0 + r, ny0 + r, r, r, pi, 1.5 * pi, false);
      close(p);
      break;
    }
    case S::ellipse:
      ellipse();
      break;
    case S::flowchartOr:
      ellipse();
      move_to(p, x0, cy);
      line_to(p, x1, cy);
      move_to(p, cx, y0);
      line_to(p, cx, y1);
      break;
    case S::triangle:
      polygon(p, {{cx, y0}, {x1, y1}, {x0, y1}});
      break;
    case S::rightTriangle:
      polygon(p, {{x0, y0}, {x1, y1}, {x0, y1}});
      break;
    case S::diamond:
      polygon(p, {{cx, y0}, {x1, cy}, {cx, y1}, {x0, cy}});
      break;
    case S::line:
    case S::straightConnector:
    case S::elbowConnector:
    case S::curvedConnector:
      move_to(p, x0, y0);
      line_to(p, x1, y1);
      break;
    case S::arrow: {
      double t = 0.2 * h, hx = x1 - 0.5 * h;
      polygon(p, {{x0, cy - t}, {hx, cy - t}, {hx, y0}, {x1, cy}, {hx, y1}, {hx, cy + t}, {x0, cy + t}});
      break;
    }
    case S::star:
      for (int i = 0; i < 10; ++i) {
        double th = (-90.0 + 36.0 * i) * pi / 180.0;
        double f = i % 2 == 0 ? 1.0 : 0.4;
        double x = cx + f * (w / 2) * std::cos(th), y = cy + f * (h / 2) * std::sin(th);
        i == 0 ? move_to(p, x, y) : line_to(p, x, y);
      }
      close(p);
      break;
    case S::heart:
      move_to(p, cx, y0 + 0.3 * h);
      cubic_to(p, {cx, y0}, {x0, y0}, {x0, y0 + 0.3 * h});
      cubic_to(p, {x0, y0 + 0.6 * h}, {cx - 0.1 * w, y0 + 0.75 * h}, {cx, y1});
      cubic_to(p, {cx + 0.1 * w, y0 + 0.75 * h}, {x1, y0 + 0.6 * h}, {x1, y0 + 0.3 * h});
      cubic_to(p, {x1, y0}, {cx, y0}, {cx, y0 + 0.3 * h});
      close(p);
      break;
  }
  return p;
}

int winding(const Path& path, double x, double y) {
  int total = 0;
  Point cur{0, 0}, start{0, 0};
  auto edge = [&](Point a, Point b) {
    if (a.y <= y) {
      if (b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++total;
    } else if (b.y <= y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) {
      --total;
    }
  };
  constexpr int kSteps = 16;
  for (const auto& el : path) {
    switch (el.kind) {
      case K::MoveTo:
        edge(cur, start);
        cur = start = el.p[0];
        break;
      case K::LineTo:
        edge(cur, el.p[0]);
        cur = el.p[0];
        break;
      case K::QuadTo: {
        Point a = cur;
        for (int i = 1; i <= kSteps; ++i) {
          double t = double(i) / kSteps, u = 1 - t;
          Point q{u * u * cur.x + 2 * u * t * el.p[0].x + t * t * el.p[1].x,
                  u * u * cur.y + 2 * u * t * el.p[0].y + t * t * el.p[1].y};
          edge(a, q);
          a = q;
        }
        cur = el.p[1];
        break;
      }
      case K::CubicTo: {
        Point a = cur;
        for (int i = 1; i <= kSteps; ++i) {
          double t = double(i) / kSteps, u = 1 - t;
          Point q{u * u * u * cur.x + 3 * u * u * t * el.p[0].x + 3 * u * t * t * el.p[1].x + t * t * t * el.p[2].x,
                  u * u * u * cur.y + 3 * u * u * t * el.p[0].y + 3 * u * t * t * el.p[1].y + t * t * t * el.p[2].y};
          edge(a, q);
          a = q;
        }
        cur = el.p[2];
        break;
      }
      case K::Close:
        edge(cur, start);
        cur = start;
        break;
    }
  }
  edge(cur, start);
  return total;
}

void blend_backgrounds(std::span<const layout::display::Draw> items, bool dark, uint8_t dark_floor,
                       std::array<float, 3>& colour, uint32_t depth, float x, float y) {
  using layout::display::Draw;
  if (depth > 16 || items.empty()) return;
  auto blend = [&](Rgb c, float alpha) {
    if (dark) c = dark_ink(c, dark_floor);
    float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    const float ch[3] = {float(c.r), float(c.g), float(c.b)};
    for (int i = 0; i < 3; ++i) colour[i] = colour[i] + a * (ch[i] - colour[i]);
  };
  auto inside = [&](const geom::Rect& r) { return r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h; };
  for (const auto& item : items) {
    if (const auto* f = item.as<Draw::Fill>()) {
      if (inside(f->rect)) blend(f->color, f->alpha);
    } else if (const auto* s = item.as<Draw::Shape>()) {
      if (!s->fill || s->kind == doc::ShapeKind::line) continue;
      double x0 = s->rect.x, y0 = s->rect.y, x1 = x0 + double(s->rect.w), y1 = y0 + double(s->rect.h);
      if (!(std::min(x0, x1) <= x && x <= std::max(x0, x1) && std::min(y0, y1) <= y && y <= std::max(y0, y1))) continue;
      if (winding(shape_path(s->kind, x0, y0, x1, y1, s->corner), x, y) != 0) blend(*s->fill, 1);
    } else if (const auto* g = item.as<Draw::Group>()) {
      blend_backgrounds(g->draws, dark, dark_floor, colour, depth + 1, x, y);
    } else if (const auto* c = item.as<Draw::Clip>()) {
      if (inside(c->rect)) blend_backgrounds(c->draws, dark, dark_floor, colour, depth + 1, x, y);
    }
  }
}

Rgb background_over(const doc::Document& doc, std::span<const layout::display::Draw> list, const RenderOptions& options,
                    float x, float y) {
  Rgb start = options.ink(doc.settings.pageColor.value_or(options.paper));
  if (!std::isfinite(x) || !std::isfinite(y)) return start;
  std::array<float, 3> c = {float(start.r), float(start.g), float(start.b)};
  blend_backgrounds(list, options.dark, options.dark_floor, c, 0, x, y);
  auto byte = [](float v) { return uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); };
  return {byte(c[0]), byte(c[1]), byte(c[2])};
}

Rgb background_at(const doc::Document& doc, const layout::Page& page, const RenderOptions& options, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return background_over(doc, {}, options, x, y);
  auto list = layout::display::page_display(doc, page, options.display);
  return background_over(doc, list, options, x, y);
}

}  // namespace folimo::render
