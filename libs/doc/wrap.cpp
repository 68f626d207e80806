// Wrap contours of pictures and preset shapes.
#include "doc/wrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace folimo::doc::wrap {

namespace {

int64_t cross(const Point& o, const Point& a, const Point& b) {
  return (int64_t(a[0]) - o[0]) * (int64_t(b[1]) - o[1]) - (int64_t(a[1]) - o[1]) * (int64_t(b[0]) - o[0]);
}

constexpr float kDefaultCorner = 0.16f;
constexpr uint32_t kMaxCornerAdjust = 50000;
constexpr float kAdjustScale = 100000;
constexpr int kEllipsePoints = 48;
constexpr int kArcSteps = 7;
constexpr int kCurveSamples = 10;

// The five-pointed star, clockwise from the top.
constexpr UnitPoint kStar[] = {{0.5f, 0.0f},
                               {0.617557f, 0.3381966f},
                               {0.9755282f, 0.3454915f},
                               {0.6902113f, 0.5618034f},
                               {0.7938926f, 0.9045085f},
                               {0.5f, 0.7f},
                               {0.2061074f, 0.9045085f},
                               {0.3097887f, 0.5618033f},
                               {0.02447173f, 0.3454915f},
                               {0.3824429f, 0.3381966f}};

// The heart: four cubic curves, start, control 1, control 2, end.
constexpr std::array<UnitPoint, 4> kHeart[] = {
    {{{0.5f, 0.3f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.3f}}},
    {{{0.0f, 0.3f}, {0.0f, 0.6f}, {0.4f, 0.75f}, {0.5f, 1.0f}}},
    {{{0.5f, 1.0f}, {0.6f, 0.75f}, {1.0f, 0.6f}, {1.0f, 0.3f}}},
    {{{1.0f, 0.3f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.3f}}},
};

float limit_extent(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxShapeExtent) : 0.0f; }

std::vector<UnitPoint> rounded_rectangle(std::optional<uint32_t> adjust, float w, float h) {
  float f = adjust ? float(std::min(*adjust, kMaxCornerAdjust)) / kAdjustScale : kDefaultCorner;
  float r = std::max(std::min(w, h), 0.0f) * f;
  float rx = 0, ry = 0;
  if (w > 0 && h > 0) {
    rx = r / w;
    ry = r / h;
  }
  const std::array<float, 3> corners[] = {{1 - rx, 1 - ry, 0}, {rx, 1 - ry, 90}, {rx, ry, 180}, {1 - rx, ry, 270}};
  std::vector<UnitPoint> out;
  for (const auto& [cx, cy, start] : corners)
    for (int i = 0; i < kArcSteps; ++i) {
      double a = (double(start) + 15.0 * i) * std::numbers::pi / 180.0;
      out.emplace_back(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)));
    }
  return out;
}

}  // namespace

std::vector<Point> convex_hull(std::vector<Point> pts) {
  if (pts.size() <= 1) return pts;
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() <= 2) return pts;
  std::vector<Point> hull;
  for (const auto& p : pts) {
    while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
    hull.push_back(p);
  }
  hull.pop_back();
  size_t lower = hull.size();
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
    while (hull.size() >= lower + 2 && cross(hull[hull.size() - 2], hull.back(), *it) <= 0) hull.pop_back();
    hull.push_back(*it);
  }
  hull.pop_back();
  return hull;
}

std::vector<Point> simplify_convex(std::vector<Point> poly, size_t max_vertices) {
  max_vertices = std::max<size_t>(max_vertices, 3);
  while (poly.size() > max_vertices) {
    size_t n = poly.size(), best = 0;
    int64_t best_area = 0;
    for (size_t i = 0; i < n; ++i) {
      const Point& prev = poly[(i + n - 1) % n];
      const Point& next = poly[(i + 1) % n];
      int64_t area = std::llabs(cross(prev, next, poly[i]));
      if (i == 0 || area < best_area) {
        best = i;
        best_area = area;
      }
    }
    poly.erase(poly.begin() + long(best));
  }
  return poly;
}

std::optional<std::vector<UnitPoint>> alpha_outline(uint32_t cols, uint32_t rows,
                                                    const std::function<bool(uint32_t, uint32_t)>& opaque) {
  cols = std::clamp<uint32_t>(cols, 1, kMaxGrid);
  rows = std::clamp<uint32_t>(rows, 1, kMaxGrid);
  std::vector<Point> pts;
  bool any = false, full = true;
  for (uint32_t y = 0; y < rows; ++y) {
    std::optional<uint32_t> left;
    for (uint32_t x = 0; x < cols && !left; ++x)
      if (opaque(x, y)) left = x;
    if (!left) {
      full = false;
      continue;
    }
    uint32_t right = *left;
    for (uint32_t x = cols - 1; x > *left; --x)
      if (opaque(x, y)) {
        right = x;
        break;
      }
    any = true;
    full = full && *left == 0 && right == cols - 1;
    int32_t k = int32_t(*left), r = int32_t(right) + 1, y0 = int32_t(y);
    pts.insert(pts.end(), {Point{k, y0}, Point{k, y0 + 1}, Point{r, y0}, Point{r, y0 + 1}});
  }
  if (!any || full) return std::nullopt;
  auto hull = simplify_convex(convex_hull(std::move(pts)), kMaxContour);
  if (hull.size() < 3) return std::nullopt;
  std::vector<UnitPoint> out;
  out.reserve(hull.size());
  for (const auto& p : hull) out.emplace_back(float(p[0]) / float(cols), float(p[1]) / float(rows));
  return out;
}

std::optional<std::vector<UnitPoint>> shape_outline(ShapeKind kind, std::optional<uint32_t> adjust, float w, float h) {
  w = limit_extent(w);
  h = limit_extent(h);
  switch (kind) {
    case ShapeKind::roundedRectangle:
      return rounded_rectangle(adjust, w, h);
    case ShapeKind::ellipse:
    case ShapeKind::flowchartOr: {
      std::vector<UnitPoint> out;
      for (int i = 0; i < kEllipsePoints; ++i) {
        double a = i * 2 * std::numbers::pi / kEllipsePoints;
        out.emplace_back(float(0.5 + 0.5 * std::cos(a)), float(0.5 + 0.5 * std::sin(a)));
      }
      return out;
    }
    case ShapeKind::triangle:
      return std::vector<UnitPoint>{{0.5f, 0}, {1, 1}, {0, 1}};
    case ShapeKind::rightTriangle:
      return std::vector<UnitPoint>{{0, 0}, {1, 1}, {0, 1}};
    case ShapeKind::diamond:
      return std::vector<UnitPoint>{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    case ShapeKind::arrow: {
      // The head is half the height long.
      float x = w > 0 ? 1 - std::min(0.5f * h / w, 1.0f) : 0.5f;
      return std::vector<UnitPoint>{{0, 0.3f}, {x, 0.3f}, {x, 0}, {1, 0.5f}, {x, 1}, {x, 0.7f}, {0, 0.7f}};
    }
    case ShapeKind::star:
      return std::vector<UnitPoint>(std::begin(kStar), std::end(kStar));
    case ShapeKind::heart: {
      std::vector<UnitPoint> out;
      for (const auto& c : kHeart)
        for (int i = 0; i < kCurveSamples; ++i) {
          float t = float(i) / kCurveSamples, u = 1 - t;
          float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
          out.emplace_back(b0 * c[0].first + b1 * c[1].first + b2 * c[2].first + b3 * c[3].first,
                           b0 * c[0].second + b1 * c[1].second + b2 * c[2].second + b3 * c[3].second);
        }
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace folimo::doc::wrap
