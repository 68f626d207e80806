// Connection sites and connector routing.
#include "doc/connector.h"

#include <cmath>

namespace folimo::doc::connector {

namespace {

constexpr float kDiagonal = 0.70710677f;
constexpr float kRadiansPerDegree = 0.017453292f;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

// Degrees reduced into [0, 360), as radians; 0 for anything else.
float radians(float deg) {
  float a = std::isfinite(deg) ? std::fmod(deg, 360.0f) : 0.0f;
  if (a < 0) a += 360;
  if (!(a >= 0 && a < 360)) a = 0;
  return a * kRadiansPerDegree;
}

struct Connectable {
  uint32_t id;
  ShapeKind kind;
  Frame frame;
  geom::Spin spin;
};

}  // namespace

bool is_connector(ShapeKind kind) {
  return kind == ShapeKind::straightConnector || kind == ShapeKind::elbowConnector ||
         kind == ShapeKind::curvedConnector;
}

std::vector<Point> sites(ShapeKind kind, float w, float h) {
  w = fin(w);
  h = fin(h);
  const float k = kDiagonal;
  switch (kind) {
    case ShapeKind::ellipse:
      return {{w / 2, 0}, {w / 2 * (1 - k), h / 2 * (1 - k)}, {0, h / 2}, {w / 2 * (1 - k), h / 2 * (1 + k)},
              {w / 2, h}, {w / 2 * (1 + k), h / 2 * (1 + k)}, {w, h / 2}, {w / 2 * (1 + k), h / 2 * (1 - k)}};
    case ShapeKind::triangle:
      return {{w / 2, 0}, {w / 4, h / 2}, {0, h}, {w / 2, h}, {w, h}, {3 * w / 4, h / 2}};
    case ShapeKind::rightTriangle:
      return {{0, 0}, {0, h / 2}, {0, h}, {w / 2, h}, {w, h}, {w / 2, h / 2}};
    case ShapeKind::line:
    case ShapeKind::straightConnector:
    case ShapeKind::elbowConnector:
    case ShapeKind::curvedConnector:
      return {{0, 0}, {w, h}};
    default:
      return {{w / 2, 0}, {0, h / 2}, {w / 2, h}, {w, h / 2}};
  }
}

std::optional<Point> site_point(ShapeKind kind, const Frame& frame, const geom::Spin& spin, uint32_t index) {
  auto [x, y, w, h] = frame;
  auto all = sites(kind, w, h);
  if (index >= all.size()) return std::nullopt;
  auto [sx, sy] = all[index];
  float cx = x + w / 2, cy = y + h / 2;
  float dx = x + sx - cx, dy = y + sy - cy;
  if (spin.flip_h) dx = -dx;
  if (spin.flip_v) dy = -dy;
  float a = radians(spin.deg);
  Point p{cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a)};
  if (!std::isfinite(p.first) || !std::isfinite(p.second)) return std::nullopt;
  return p;
}

std::optional<std::tuple<Point, uint32_t, float>> nearest_site(ShapeKind kind, const Frame& frame,
                                                               const geom::Spin& spin, float px, float py) {
  std::optional<std::tuple<Point, uint32_t, float>> best;
  uint32_t n = uint32_t(sites(kind, frame[2], frame[3]).size());
  for (uint32_t i = 0; i < n; ++i) {
    auto p = site_point(kind, frame, spin, i);
    if (!p) continue;
    float d = std::hypot(p->first - px, p->second - py);
    if (!best || std::strong_order(d, std::get<2>(*best)) < 0) best = std::tuple{*p, i, d};
  }
  return best;
}

std::optional<std::vector<PathSeg>> connector_segs(ShapeKind kind, float w, float h) {
  w = fin(w);
  h = fin(h);
  switch (kind) {
    case ShapeKind::straightConnector:
      return std::vector<PathSeg>{path_seg::Move{0, 0}, path_seg::Line{w, h}};
    case ShapeKind::elbowConnector:
      return std::vector<PathSeg>{path_seg::Move{0, 0}, path_seg::Line{w / 2, 0}, path_seg::Line{w / 2, h},
                                  path_seg::Line{w, h}};
    case ShapeKind::curvedConnector:
      return std::vector<PathSeg>{path_seg::Move{0, 0}, path_seg::Cubic{w / 2, 0, w / 2, h, w, h}};
    default:
      return std::nullopt;
  }
}

Route route(float x1, float y1, float x2, float y2) {
  x1 = fin(x1);
  y1 = fin(y1);
  x2 = fin(x2);
  y2 = fin(y2);
  return Route{{std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)}, x1 > x2, y1 > y2};
}

bool reroute_group(std::vector<GroupChild>& members) {
  std::vector<Connectable> shapes;
  for (const auto& m : members)
    if (auto* s = m.obj.as<obj::Shape>(); s && s->extra.id != 0)
      shapes.push_back(
          {s->extra.id, s->kind, {m.x, m.y, s->w, s->h}, {s->float_.rot, s->float_.flipH, s->float_.flipV}});
  if (shapes.empty()) return false;

  auto site_of = [&](const ConnEnd& end) -> std::optional<Point> {
    for (const auto& c : shapes)
      if (c.id == end.id) return site_point(c.kind, c.frame, c.spin, end.site);
    return std::nullopt;
  };
  bool changed = false;
  for (auto& m : members) {
    auto* s = m.obj.as<obj::Shape>();
    if (!s || !is_connector(s->kind) || (!s->extra.start && !s->extra.end)) continue;
    float x1 = m.x, x2 = m.x + s->w, y1 = m.y, y2 = m.y + s->h;
    if (s->float_.flipH) std::swap(x1, x2);
    if (s->float_.flipV) std::swap(y1, y2);
    if (s->extra.start)
      if (auto p = site_of(*s->extra.start)) std::tie(x1, y1) = *p;
    if (s->extra.end)
      if (auto p = site_of(*s->extra.end)) std::tie(x2, y2) = *p;
    Route r = route(x1, y1, x2, y2);
    auto [x, y, w, h] = r.frame;
    if (x == m.x && y == m.y && w == s->w && h == s->h && r.flip_h == s->float_.flipH && r.flip_v == s->float_.flipV &&
        s->float_.rot == 0)
      continue;
    m.x = x;
    m.y = y;
    s->w = w;
    s->h = h;
    s->float_.flipH = r.flip_h;
    s->float_.flipV = r.flip_v;
    s->float_.rot = 0;
    changed = true;
  }
  return changed;
}

}  // namespace folimo::doc::connector
