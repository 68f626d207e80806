#pragma once
// Grammatical-role colouring of a finished display list: glyph runs of the
// analysed paragraphs are split into runs of one colour (the word part's or
// the role's) and role underlines are added.

#include "layout/display/draw.h"

namespace folimo::layout::display::nu_irab {

// The list with every glyph run painted by `paint`; group kinds are rebuilt
// around their painted children.
DrawList apply(DrawList list, const RolePaint& paint);

// Appends `item`, or its painted replacement items, to `out`.
void paint_run(Draw item, const RolePaint& paint, DrawList& out);

}  // namespace folimo::layout::display::nu_irab
