#pragma once
// Curve geometry in f64 on the path type glyph outlines use: bounding boxes,
// affine transforms and flattening into straight segments.

#include <optional>

#include "fonts/outline.h"

namespace folimo::layout::display::curve {

using Point = fonts::Point;
using PathEl = fonts::PathEl;
using Path = fonts::OutlinePath;
using Affine = fonts::Affine;

// An axis-aligned box x0 <= x1, y0 <= y1.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
};

// The tight bounds of the path's curves (extrema of quadratic and cubic
// segments, not their control points); none for a path without points.
std::optional<Box> bounds(const Path& path);

// Every point mapped through `t`.
using fonts::transformed;

// The path with curves replaced by lines that stay within `tolerance` of
// them; moves and closes are kept. A curve gives at most 1000 lines.
Path flatten(const Path& path, double tolerance);

// Element constructors.
inline PathEl move_to(double x, double y) { return {PathEl::Kind::MoveTo, {Point{x, y}, {}, {}}}; }
inline PathEl line_to(double x, double y) { return {PathEl::Kind::LineTo, {Point{x, y}, {}, {}}}; }
inline PathEl quad_to(Point c, Point p) { return {PathEl::Kind::QuadTo, {c, p, {}}}; }
inline PathEl cubic_to(Point c1, Point c2, Point p) { return {PathEl::Kind::CubicTo, {c1, c2, p}}; }
inline PathEl close() { return {PathEl::Kind::Close, {}}; }

}  // namespace folimo::layout::display::curve
