#pragma once
// Glyph outline paths: path elements in font units (64-bit points).

#include <cstdint>
#include <vector>

namespace folimo::fonts {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// One element of a path: move-to, line-to, quadratic curve-to (control, end),
// cubic curve-to (two controls, end) or close. Unused points stay 0.
struct PathEl {
  enum class Kind : uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };
  Kind kind = Kind::Close;
  Point p[3];
  bool operator==(const PathEl&) const = default;
};

using OutlinePath = std::vector<PathEl>;

// An affine transform (x' = xx*x + xy*y + dx, y' = yx*x + yy*y + dy).
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, dx = 0, dy = 0;
  Point apply(Point p) const { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }
  bool operator==(const Affine&) const = default;
};

// The path with every point transformed.
OutlinePath transformed(const OutlinePath& path, const Affine& t);

}  // namespace folimo::fonts
