#pragma once
// Metafile shapes as path ops: elliptic arcs as cubic Béziers, ellipses,
// rounded rectangles, arcs, chords, pies and multi-figure polygons.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace folimo::metafile::geom {

struct Op {
  enum class Kind : uint8_t { MoveTo, LineTo, CubicTo, Close };
  Kind kind = Kind::Close;
  std::array<std::pair<double, double>, 3> p{};
};

using Ops = std::vector<Op>;
using Pts = std::vector<std::pair<double, double>>;

inline Op move(double x, double y) { return Op{Op::Kind::MoveTo, {{{x, y}}}}; }
inline Op line(double x, double y) { return Op{Op::Kind::LineTo, {{{x, y}}}}; }
inline Op close() { return Op{}; }

void arc(Ops& out, double cx, double cy, double rx, double ry, double start, double sweep);
Ops ellipse(double l, double t, double r, double b);
Ops round_rect(double l, double t, double r, double b, double cw, double ch);
// kind 0 arc, 1 chord, 2 pie
Ops arc_shape(int kind, double l, double t, double r, double b, double x1, double y1, double x2, double y2);
Ops subpaths(const Pts& pts, const std::vector<uint64_t>& counts, bool close);

}  // namespace folimo::metafile::geom
