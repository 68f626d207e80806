#pragma once
// Drawing objects into display items: pictures, shapes with their effects,
// connector geometry, arrowheads and freehand ink, groups with an optional
// canvas, drawing-group graphics scaled from their own space, and the
// conversion of path segments into curve paths for the painters.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/freeform.h"
#include "doc/graphic.h"
#include "doc/para.h"
#include "layout/display/draw.h"

namespace folimo::layout::display {

// Appends the items of a picture, shape or group placed at `rect`, inside a
// parent of orientation `parent` (zero at top level); other kinds add nothing.
// `skip_ink` leaves freehand ink out.
void object_draws(const doc::InlineObject& obj, const Rect& rect, const Spin& parent, bool skip_ink, DrawList& out,
                  float alpha);

// Appends the items of one shape; `style` already carries the shadow angle
// for the shape's orientation.
void shape_draws(const Rect& rect, doc::ShapeKind kind, std::optional<Rgb> fill, std::optional<Rgb> stroke,
                 const doc::ShapeEffects& style, const doc::Freeform* freeform, float stroke_width,
                 const doc::ShapeExtra& extra, bool skip_ink, DrawList& out);

// The connector step of shape_draws for line-like kinds: the line or
// connector path and its arrowheads.
void line_draws(const Rect& rect, doc::ShapeKind kind, std::optional<Rgb> stroke, const doc::ShapeEffects& style,
                float stroke_width, const doc::ShapeExtra& extra, DrawList& out);

// The items of a drawing-group graphic fitted into `rect`.
DrawList graphic_draws(std::string_view default_family, const doc::Graphic& graphic, const Rect& rect, float alpha);

// A filled arrowhead at the last point of a polyline, pointing the way the
// polyline arrives there; none without a usable direction.
std::optional<Draw> path_arrowhead(const std::vector<std::pair<float, float>>& points, Rgb color, float stroke_width);

// The filled arrowhead with its tip at (tx, ty) pointing along the unit vector (ux, uy).
Draw arrowhead(float tx, float ty, float ux, float uy, Rgb color, float stroke_width);

// Path segments as a curve path, one element per segment.
CurvePath seg_path(const std::vector<doc::PathSeg>& segs);

}  // namespace folimo::layout::display
