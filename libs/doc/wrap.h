#pragma once
// Wrap contours: the convex hull of grid points and its reduction, the
// contour of a picture's opaque cells, and the outlines of preset shapes.
// Contours are in unit coordinates of the object's frame, y downwards.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "doc/graphic.h"

namespace folimo::doc::wrap {

using Point = std::array<int32_t, 2>;
using UnitPoint = std::pair<float, float>;

inline constexpr uint32_t kMaxGrid = 1024;
inline constexpr size_t kMaxContour = 64;
inline constexpr float kMaxShapeExtent = 1000000;

// Monotone-chain hull from the smallest point, collinear points left out.
std::vector<Point> convex_hull(std::vector<Point> points);
// Removes the vertex of least area change until at most `max_vertices` (at least 3) remain.
std::vector<Point> simplify_convex(std::vector<Point> polygon, size_t max_vertices);
// The hull of the opaque cells of a cols x rows grid (each 1 to 1024), at most
// 64 points; none when nothing or the whole frame is opaque.
std::optional<std::vector<UnitPoint>> alpha_outline(uint32_t cols, uint32_t rows,
                                                    const std::function<bool(uint32_t, uint32_t)>& opaque);
// The outline of a preset shape of w x h points; none for kinds wrapped by their frame or path.
std::optional<std::vector<UnitPoint>> shape_outline(ShapeKind kind, std::optional<uint32_t> adjust, float w, float h);

}  // namespace folimo::doc::wrap
