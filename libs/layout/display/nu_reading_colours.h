#pragma once
// Reading colours of vowelled Arabic text: diacritics and symbols of a
// page's glyph runs drawn in colours of their own, with the diacritic glyphs
// marked in the runs' glyph sources so that role colouring leaves them be.

#include "layout/display/draw.h"

namespace folimo::layout::display::nu_reading_colours {

// The list with every glyph run split into runs of one colour; group kinds
// are rebuilt around their recoloured children.
DrawList apply(DrawList list, const Request& request);

}  // namespace folimo::layout::display::nu_reading_colours
