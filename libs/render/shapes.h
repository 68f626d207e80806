#pragma once
// Outlines of the preset shapes, and the colour of the page under a point.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "doc/document.h"
#include "doc/graphic.h"
#include "layout/display/draw.h"
#include "layout/placed.h"
#include "render/options.h"
#include "render/raster.h"

namespace folimo::render {

// Curve tolerance of ellipses and rounded corners, in page units.
inline constexpr double kCurveTolerance = 0.1;

// Appends an elliptic arc around (cx, cy) with radii (rx, ry) from angle a0
// to a1 (radians, towards +y) as cubic segments within `tolerance`; starts a
// sub-path at the arc's start when `move` is set, else draws a line to it.
void append_arc(Path& path, double cx, double cy, double rx, double ry, double a0, double a1, bool move,
                double tolerance = kCurveTolerance);

// The outline of a preset shape in the box (x0, y0)-(x1, y1).
Path shape_path(doc::ShapeKind kind, double x0, double y0, double x1, double y1, std::optional<uint32_t> adjustment);

// The sum of the winding numbers of a path's segments around (x, y), curves
// flattened; sub-paths left open count as closed.
int winding(const Path& path, double x, double y);

// Blends the fills of `items` that lie under (x, y) over the running colour
// (red, green, blue, 0..255), later items on top; groups nested deeper than
// 16 are ignored.
void blend_backgrounds(std::span<const layout::display::Draw> items, bool dark, uint8_t dark_floor,
                       std::array<float, 3>& colour, uint32_t depth, float x, float y);

// The colour of the page under (x, y) given its display list: the page
// colour with the fills under the point blended over it.
Rgb background_over(const doc::Document& doc, std::span<const layout::display::Draw> list, const RenderOptions& options,
                    float x, float y);

// The colour of the page under (x, y), for a caret that stays visible.
Rgb background_at(const doc::Document& doc, const layout::Page& page, const RenderOptions& options, float x, float y);

}  // namespace folimo::render
