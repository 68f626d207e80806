#pragma once
// Upright East Asian characters in text turned down the page: Chinese,
// Japanese and Korean glyphs are turned back to stand upright while Latin
// text and most punctuation run along the line.

#include "layout/display/draw.h"

namespace folimo::layout::display {

// The list with every glyph run holding upright characters cut into
// stretches, each upright glyph wrapped in a Spun of its own; other items
// pass unchanged and the order is kept.
DrawList upright_east_asian(DrawList list);

// Whether a character stands upright in vertical text.
bool is_upright(char32_t c);

}  // namespace folimo::layout::display
