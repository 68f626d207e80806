#pragma once
// Wrap contours: the outline a floating object's text flows around, and the
// horizontal intervals it occupies in the band of one line.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/document.h"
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

// Picture outlines already found, per media name, picture content and crop;
// a picture without an outline is remembered as none. The key holds a hash
// of the bytes, never their address, so a reused buffer cannot return another
// picture's outline.
class OutlineCache {
 public:
  static constexpr size_t kMaxEntries = 256;

  // The outline of `bytes` (stored as `media`) cut by `crop`, decoding on a miss.
  std::optional<UnitOutline> picture(const std::string& media, const std::shared_ptr<const doc::Bytes>& bytes,
                                     const std::array<float, 4>& crop);
  size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::string media;
    uint64_t hash = 0;
    uint64_t len = 0;
    std::array<uint32_t, 4> crop{};
    auto operator<=>(const Key&) const = default;
  };
  uint64_t content_hash(const std::shared_ptr<const doc::Bytes>& bytes);

  std::map<Key, std::optional<UnitOutline>> entries_;
  // Hashes of buffers seen, by ownership (never by address), so relayout
  // does not hash the same buffer again.
  std::map<std::weak_ptr<const doc::Bytes>, uint64_t, std::owner_less<>> hashes_;
};

// The unit outline (fractions of the picture) of the opaque area of a PNG,
// GIF, BMP, TIFF or WebP picture with transparency, inside the crop (left,
// top, right, bottom fractions cut away); none for other pictures.
std::optional<UnitOutline> picture_outline(std::span<const uint8_t> bytes, const std::array<float, 4>& crop);

// The unit outline (fractions of the object's box) of a floating object that
// wraps tightly or through: its wrap polygon, else its preset shape's
// outline, else the opaque area of its picture (through the cache).
std::optional<UnitOutline> wrap_outline(const doc::InlineObject& obj, const doc::Document& doc, OutlineCache& cache);
// A unit outline placed in the object's rectangle with its rotation and
// flips, padded by the float's distances: (origin, size, contour).
std::optional<std::tuple<Point, Point, Contour>> contour_area(float x, float y, float w, float h, const doc::Float& f,
                                                              const std::vector<Point>& unit);

}  // namespace folimo::layout::contour
