#pragma once
// Vertical pages: a page of a section whose text runs vertically is laid out
// with width and height exchanged and then turned into place by a quarter
// turn. Text turns with its lines; pictures, shapes, graphics and floating
// objects keep standing upright and only move; the content of a floating
// text box moves with its box. Headers and footers are not turned.

#include "doc/props.h"
#include "doc/section.h"
#include "layout/placed.h"

namespace folimo::layout::vertical {

// How far outside a text box's frame an item may reach and still move with it.
inline constexpr float kBoxSlack = 0.5f;

// Turns a finished page of a vertical section into place; a horizontal
// section's page is left as it is.
void turn_page(Page& page, doc::TextDirection dir, const doc::SectionProps& section);

}  // namespace folimo::layout::vertical
