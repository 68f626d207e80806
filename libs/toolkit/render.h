#pragma once
// Draws a frame's shapes with QPainter: onto a window's backing store or onto
// an image (tests, screenshots).

#include <QImage>
#include <QRect>
#include <vector>

#include "toolkit/context.h"

class QPainter;

namespace folimo::toolkit {

// Paints the shapes in order; `ctx` supplies the textures.
void paint_shapes(QPainter& painter, const Context& ctx, const std::vector<ClippedShape>& shapes,
                  float pixels_per_point);

// Paints a frame over `background` inside `area` (in the painter's
// coordinates): as filling `area` then paint_shapes, without filling pixels
// that opaque shapes cover.
void paint_frame(QPainter& painter, const Context& ctx, const std::vector<ClippedShape>& shapes, float pixels_per_point,
                 const QRect& area, Color32 background);

// Renders a frame's output onto a new image of the screen's size in pixels,
// over `background`.
QImage render_to_image(const Context& ctx, const FullOutput& out, Vec2 screen_size, Color32 background);

QColor to_qcolor(Color32 c);

}  // namespace folimo::toolkit
