#pragma once
// The raster painter: one display item into the canvas of the current image.

#include "doc/document.h"
#include "layout/display/draw.h"
#include "render/options.h"
#include "render/raster.h"

namespace folimo::render {

using layout::display::Draw;

// Paints one item (and the children of a group) under the page transform
// `t`; items wholly outside `visible` (in the item's coordinates) are skipped.
void draw(Canvas& canvas, const doc::Document& doc, const Draw& item, const Transform& t, const Box& visible,
          const RenderOptions& options);

// The canvas colour of an `Rgb` with an opacity's alpha byte.
Color color_of(Rgb c, float opacity = 1);

}  // namespace folimo::render
