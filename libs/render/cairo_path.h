#pragma once
// Our paths handed to Cairo, shared by the canvas and the glyph masks.

#include <cairo.h>

#include "render/raster.h"

namespace folimo::render::detail {

// Replaces Cairo's current path with `path`, each point through `t` (null:
// as is), clamped to the range Cairo's fixed-point coordinates can hold.
void append_path(cairo_t* cr, const Path& path, const Transform* t);

}  // namespace folimo::render::detail
