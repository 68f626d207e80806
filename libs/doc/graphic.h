#pragma once
// The content of chart, diagram and ink objects: simple drawing items with
// the markup they were read from and, when editable, their specification.

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/shared.h"
#include "doc/chart.h"
#include "doc/props_color.h"
#include "doc/smart_art.h"
#include "doc/vocab.h"

namespace folimo::doc {

FOLIMO_ENUM(ShapeKind, rectangle, roundedRectangle, ellipse, flowchartOr, triangle, rightTriangle, diamond, line, arrow,
            star, heart, textBox, freeform, straightConnector, elbowConnector, curvedConnector);
FOLIMO_ENUM(GraphicKind, chart, diagram, ink);
FOLIMO_ENUM(TextAlign, left, center, right);

struct EmbeddedRef {
  std::string id;
  std::string kind;
  std::string target;
  bool external = false;
  bool operator==(const EmbeddedRef&) const = default;
};

// Kept source markup with the package relationships it points to.
struct Embedded {
  std::string xml;
  std::vector<EmbeddedRef> refs;
  bool operator==(const Embedded&) const = default;
};

namespace path_seg {
struct Move {
  float x = 0, y = 0;
  bool operator==(const Move&) const = default;
};
struct Line {
  float x = 0, y = 0;
  bool operator==(const Line&) const = default;
};
struct Cubic {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
  bool operator==(const Cubic&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace path_seg
// Tag: "move", "line", "cubic", "close".
using PathSeg = std::variant<path_seg::Move, path_seg::Line, path_seg::Cubic, path_seg::Close>;

using Rect4 = std::array<float, 4>;  // x, y, width, height

namespace graphic_item {
struct Shape {
  Rect4 rect{};
  ShapeKind kind = ShapeKind::rectangle;
  std::optional<Rgb> fill, stroke;
  float stroke_width = 0;
  bool operator==(const Shape&) const = default;
};
struct Text {
  Rect4 rect{};
  std::string text;
  float size = 0;
  Rgb color;
  bool bold = false;
  TextAlign align = TextAlign::left;
  std::optional<std::string> font;
  bool operator==(const Text&) const = default;
};
struct Image {
  Rect4 rect{};
  std::string media;
  bool operator==(const Image&) const = default;
};
struct Path {
  std::vector<PathSeg> segs;
  std::optional<Rgb> fill, stroke;
  float stroke_width = 0;
  bool operator==(const Path&) const = default;
};
}  // namespace graphic_item
// Tag "type": "shape", "text", "image", "path".
using GraphicItem = std::variant<graphic_item::Shape, graphic_item::Text, graphic_item::Image, graphic_item::Path>;

struct Graphic {
  GraphicKind kind = GraphicKind::chart;
  std::vector<GraphicItem> items;
  float w = 0;
  float h = 0;
  std::optional<base::Shared<Embedded>> source;
  std::optional<base::Shared<SmartArtSpec>> smartArt;
  std::optional<base::Shared<ChartSpec>> chart;
  bool operator==(const Graphic&) const = default;
};

}  // namespace folimo::doc
