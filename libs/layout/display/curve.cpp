#include "layout/display/curve.h"

#include <algorithm>
#include <cmath>

namespace folimo::layout::display::curve {

namespace {

constexpr int kMaxPieces = 1000;

void add(std::optional<Box>& b, Point p) {
  if (!b) {
    b = Box{p.x, p.y, p.x, p.y};
    return;
  }
  b->x0 = std::min(b->x0, p.x);
  b->y0 = std::min(b->y0, p.y);
  b->x1 = std::max(b->x1, p.x);
  b->y1 = std::max(b->y1, p.y);
}

Point quad_at(Point a, Point c, Point b, double t) {
  double u = 1 - t;
  return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

Point cubic_at(Point a, Point c1, Point c2, Point b, double t) {
  double u = 1 - t;
  double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  return {w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x, w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y};
}

// Parameters in (0, 1) where a quadratic's coordinate has its extremum.
template <class F>
void quad_extrema(double a, double c, double b, F&& at) {
  double den = a - 2 * c + b;
  if (den != 0) {
    double t = (a - c) / den;
    if (t > 0 && t < 1) at(t);
  }
}

// Parameters in (0, 1) where a cubic's coordinate has its extrema: roots of
// the derivative, a quadratic in t.
template <class F>
void cubic_extrema(double p0, double p1, double p2, double p3, F&& at) {
  double a = -p0 + 3 * p1 - 3 * p2 + p3;
  double b = 2 * (p0 - 2 * p1 + p2);
  double c = p1 - p0;
  auto take = [&](double t) {
    if (t > 0 && t < 1) at(t);
  };
  if (std::abs(a) < 1e-12) {
    if (b != 0) take(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double r = std::sqrt(disc);
  take((-b + r) / (2 * a));
  take((-b - r) / (2 * a));
}

double len(double x, double y) { return std::hypot(x, y); }

int pieces(double deviation, double tolerance) {
  if (!(tolerance > 0)) tolerance = 0.05;
  double n = std::ceil(std::sqrt(deviation / tolerance));
  if (!std::isfinite(n) || n < 1) return 1;
  return static_cast<int>(std::min<double>(n, kMaxPieces));
}

}  // namespace

std::optional<Box> bounds(const Path& path) {
  std::optional<Box> b;
  Point cur, start;
  for (const PathEl& el : path) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        cur = start = el.p[0];
        add(b, cur);
        break;
      case PathEl::Kind::LineTo:
        add(b, cur);
        cur = el.p[0];
        add(b, cur);
        break;
      case PathEl::Kind::QuadTo: {
        Point a = cur, c = el.p[0], e = el.p[1];
        add(b, a);
        add(b, e);
        auto at = [&](double t) { add(b, quad_at(a, c, e, t)); };
        quad_extrema(a.x, c.x, e.x, at);
        quad_extrema(a.y, c.y, e.y, at);
        cur = e;
        break;
      }
      case PathEl::Kind::CubicTo: {
        Point a = cur, c1 = el.p[0], c2 = el.p[1], e = el.p[2];
        add(b, a);
        add(b, e);
        auto at = [&](double t) { add(b, cubic_at(a, c1, c2, e, t)); };
        cubic_extrema(a.x, c1.x, c2.x, e.x, at);
        cubic_extrema(a.y, c1.y, c2.y, e.y, at);
        cur = e;
        break;
      }
      case PathEl::Kind::Close:
        cur = start;
        break;
    }
  }
  return b;
}

Path flatten(const Path& path, double tolerance) {
  Path out;
  out.reserve(path.size());
  Point cur, start;
  for (const PathEl& el : path) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        cur = start = el.p[0];
        out.push_back(el);
        break;
      case PathEl::Kind::LineTo:
        cur = el.p[0];
        out.push_back(el);
        break;
      case PathEl::Kind::QuadTo: {
        Point a = cur, c = el.p[0], e = el.p[1];
        // Chord error of n pieces is |a - 2c + e| / (4 n^2).
        int n = pieces(len(a.x - 2 * c.x + e.x, a.y - 2 * c.y + e.y) / 4, tolerance);
        for (int i = 1; i < n; ++i) {
          Point p = quad_at(a, c, e, double(i) / n);
          out.push_back(line_to(p.x, p.y));
        }
        out.push_back(line_to(e.x, e.y));
        cur = e;
        break;
      }
      case PathEl::Kind::CubicTo: {
        Point a = cur, c1 = el.p[0], c2 = el.p[1], e = el.p[2];
        // Chord error of n pieces is at most 3 M / (4 n^2), M the larger
        // second difference of the control polygon.
        double m = std::max(len(a.x - 2 * c1.x + c2.x, a.y - 2 * c1.y + c2.y),
                            len(c1.x - 2 * c2.x + e.x, c1.y - 2 * c2.y + e.y));
        int n = pieces(3 * m / 4, tolerance);
        for (int i = 1; i < n; ++i) {
          Point p = cubic_at(a, c1, c2, e, double(i) / n);
          out.push_back(line_to(p.x, p.y));
        }
        out.push_back(line_to(e.x, e.y));
        cur = e;
        break;
      }
      case PathEl::Kind::Close:
        out.push_back(el);
        cur = start;
        break;
    }
  }
  return out;
}

}  // namespace folimo::layout::display::curve
