#pragma once
// Windows metafile pictures (WMF, with or without the placeable header, and
// EMF) read into a small vector model: paths and bitmaps in picture
// coordinates (points, y downward), placed into page rectangles with crops.
// Text records are drawn by neither player.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fonts/outline.h"

namespace folimo::metafile {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};
enum class FillRule : uint8_t { NonZero, EvenOdd };

struct Fill {
  Rgba color;
  FillRule rule = FillRule::NonZero;
};
struct Stroke {
  Rgba color;
  float width = 1;
};
// A vector path of the picture, in picture units.
struct PathItem {
  fonts::OutlinePath path;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
};
// A bitmap of the picture: straight RGBA8, width * height * 4 bytes, drawn
// over the rectangle (x, y, w, h) in picture units.
struct BitmapItem {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  float x = 0, y = 0, w = 0, h = 0;
};
using Item = std::variant<PathItem, BitmapItem>;

// A placed bitmap: its page rectangle and the index of its picture item.
struct PlacedBitmap {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  size_t index = 0;
};
// A placed path in page coordinates.
struct PlacedPath {
  fonts::OutlinePath path;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
};
using Placed = std::variant<PlacedBitmap, PlacedPath>;

struct Picture {
  float width = 0, height = 0;  // the natural size in points
  std::vector<Item> items;

  // The items fitted into (x0, y0, x1, y1) with the crop fractions (left,
  // top, right, bottom), in drawing order; empty when nothing can be drawn.
  std::vector<Placed> place(double x0, double y0, double x1, double y1, std::array<float, 4> crop) const;
};

struct Error {
  enum class Kind : uint8_t { NotMetafile, BadHeader, NoRecords };
  Kind kind = Kind::NotMetafile;
  std::string text;
  const std::string& message() const { return text; }
};

// Reads WMF (placeable or not) or EMF bytes.
std::expected<Picture, Error> parse(std::span<const uint8_t> bytes);

}  // namespace folimo::metafile
