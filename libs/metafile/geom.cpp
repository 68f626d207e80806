#include "metafile/geom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace folimo::metafile::geom {

using std::numbers::pi;

void arc(Ops& out, double cx, double cy, double rx, double ry, double start, double sweep) {
  double n = std::clamp(std::ceil(std::abs(sweep) / (pi / 2)), 1.0, 8.0);
  if (!std::isfinite(n)) n = 1;
  int count = static_cast<int>(n);
  double s = sweep / count;
  double k = 4.0 / 3.0 * std::tan(s / 4);
  for (int i = 0; i < count; ++i) {
    double a0 = start + i * s, a1 = a0 + s;
    double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
    double x1 = cx + rx * std::cos(a1), y1 = cy + ry * std::sin(a1);
    Op op{Op::Kind::CubicTo, {}};
    op.p[0] = {x0 + k * (-rx * std::sin(a0)), y0 + k * (ry * std::cos(a0))};
    op.p[1] = {x1 - k * (-rx * std::sin(a1)), y1 - k * (ry * std::cos(a1))};
    op.p[2] = {x1, y1};
    out.push_back(op);
  }
}

Ops ellipse(double l, double t, double r, double b) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  Ops o{move(cx + rx, cy)};
  arc(o, cx, cy, rx, ry, 0, 2 * pi);
  o.push_back(close());
  return o;
}

static double nan_min(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
static double nan_max(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

Ops round_rect(double l, double t, double r, double b, double cw, double ch) {
  double x0 = nan_min(l, r), x1 = nan_max(l, r), y0 = nan_min(t, b), y1 = nan_max(t, b);
  double rx = std::min(std::abs(cw) / 2, (x1 - x0) / 2), ry = std::min(std::abs(ch) / 2, (y1 - y0) / 2);
  Ops o{move(x0 + rx, y0), line(x1 - rx, y0)};
  arc(o, x1 - rx, y0 + ry, rx, ry, -pi / 2, pi / 2);
  o.push_back(line(x1, y1 - ry));
  arc(o, x1 - rx, y1 - ry, rx, ry, 0, pi / 2);
  o.push_back(line(x0 + rx, y1));
  arc(o, x0 + rx, y1 - ry, rx, ry, pi / 2, pi / 2);
  o.push_back(line(x0, y0 + ry));
  arc(o, x0 + rx, y0 + ry, rx, ry, pi, pi / 2);
  o.push_back(close());
  return o;
}

Ops arc_shape(int kind, double l, double t, double r, double b, double sx, double sy, double ex, double ey) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  constexpr double tiny = std::numeric_limits<double>::min();
  double arx = std::max(rx, tiny), ary = std::max(ry, tiny);
  double a0 = std::atan2((sy - cy) / ary, (sx - cx) / arx);
  double a1 = std::atan2((ey - cy) / ary, (ex - cx) / arx);
  double d = std::fmod(a0 - a1, 2 * pi);
  if (d < 0) d += 2 * pi;
  if (!(d >= 0 && d < 2 * pi)) d = 0;
  double sweep = d < 1e-12 ? -2 * pi : -d;
  double px = cx + rx * std::cos(a0), py = cy + ry * std::sin(a0);
  Ops o;
  if (kind == 2) {
    o.push_back(move(cx, cy));
    o.push_back(line(px, py));
  } else {
    o.push_back(move(px, py));
  }
  arc(o, cx, cy, rx, ry, a0, sweep);
  if (kind == 1) o.push_back(close());
  if (kind == 2) {
    o.push_back(line(cx, cy));
    o.push_back(close());
  }
  return o;
}

Ops subpaths(const Pts& pts, const std::vector<uint64_t>& counts, bool close_each) {
  Ops o;
  uint64_t s = 0;
  for (uint64_t c : counts) {
    uint64_t e = std::min<uint64_t>(s + c < s ? UINT64_MAX : s + c, pts.size());
    if (e > s) {
      o.push_back(move(pts[s].first, pts[s].second));
      for (uint64_t i = s + 1; i < e; ++i) o.push_back(line(pts[i].first, pts[i].second));
      if (close_each) o.push_back(close());
    }
    s = e;
  }
  return o;
}

}  // namespace folimo::metafile::geom
