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

}  // namespace folimo::layout::contour
