#pragma once
// Rotation and mirroring of drawn objects: angles reduced into [0, 360),
// the orientation a child accumulates inside turned groups, the shadow angle
// that keeps a shadow pointing the same way on the page, and the wrapping of
// an object's draws in a `Spun` item.

#include "doc/effects.h"
#include "doc/para.h"
#include "layout/display/draw.h"

namespace folimo::layout::display {

// `deg` reduced into [0, 360); 0 when not finite or when it lands outside.
float reduce_deg(float deg);

// An object's own spin from its floating specification.
Spin own_spin(const doc::Float& f);

// The orientation of a child with spin `own` inside a parent of orientation
// `parent`: rotation parent + own (negated under exactly one parent mirror),
// mirrors combined by exclusive or.
Spin compose(const Spin& parent, const Spin& own);

// The effects with the shadow angle turned back by orientation `a`, so that a
// shadow that does not rotate with its shape keeps its direction on the page.
doc::ShapeEffects page_shadow(const doc::ShapeEffects& effects, const Spin& a);

// Appends `draws` to `out`, wrapped in one Spun about the centre of `rect`
// unless the spin neither turns nor mirrors.
void spun(const Spin& spin, const Rect& rect, DrawList&& draws, DrawList& out);

}  // namespace folimo::layout::display
