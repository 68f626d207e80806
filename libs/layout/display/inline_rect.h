#pragma once
// Where an inline object is drawn within the room its cluster reserves on a
// line; page layout places the object's frame there too.

#include "doc/para.h"
#include "geom/geom.h"

namespace folimo::layout::display {

// The rectangle of `obj` (or of a bare cluster when null) whose cluster
// starts at `x` on a line with baseline `baseline`, `adv` wide and `obj_h`
// tall above the baseline: the distances from text are taken off, and a
// rotated object is scaled to fit the room and centred in it.
geom::Rect inline_rect(const doc::InlineObject* obj, float x, float baseline, float adv, float obj_h);

}  // namespace folimo::layout::display
