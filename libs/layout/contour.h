#pragma once
// Wrap contours: the outline a floating object's text flows around, and the
// horizontal intervals it occupies in the band of one line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/para.h"

namespace folimo::layout::contour {

using Point = std::pair<float, float>;

inline constexpr size_t kMaxContourPoints = 1024;
inline constexpr float kMaxDist = 1584;

struct Contour {
  std::vector<Point> points;  // relative to the contour's origin, closed
  uint64_t id = 0;            // content hash
  float dist = 0, dist_top = 0, dist_bottom = 0;
  bool through = false;

  // A contour from page points: (origin, size, contour); none for fewer than
  // three finite points.
  static std::optional<std::tuple<Point, Point, Contour>> make(const std::vector<Point>& points, bool through,
                                                               float dist, float dist_top, float dist_bottom);
  // A contour from points relative to its origin, with its id computed.
  static Contour with_id(std::vector<Point> points, bool through, float dist, float dist_top, float dist_bottom);
  // Intervals (x0, x1) the contour occupies in the band [top, bottom), both
  // relative to its origin.
  std::vector<std::pair<float, float>> occupied(float top, float bottom) const;
  // "Contour#<id in hex>".
  std::string text() const;
};

using UnitOutline = std::shared_ptr<const std::vector<Point>>;

// The unit outline (fractions of the object's box) of a floating object that
// wraps tightly or through: its wrap polygon, else its preset shape's outline.
// Pictures are not decoded yet, so a picture without a polygon has none and
// wraps by its rectangle.
std::optional<UnitOutline> wrap_outline(const doc::InlineObject& obj);
// A unit outline placed in the object's rectangle with its rotation and
// flips, padded by the float's distances: (origin, size, contour).
std::optional<std::tuple<Point, Point, Contour>> contour_area(float x, float y, float w, float h, const doc::Float& f,
                                                              const std::vector<Point>& unit);

}  // namespace folimo::layout::contour
