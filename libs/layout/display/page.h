#pragma once
// The display list of a page: header, footer and body items turned into
// drawing items in painting order, change bars, then the reading colours
// and the grammatical-role colours laid over the text.

#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "layout/display/draw.h"
#include "layout/display/lines.h"
#include "layout/placed.h"

namespace folimo::layout::display {

// The display list of one page.
DrawList page_display(const doc::Document& doc, const Page& page, const DisplayOptions& options);

// Appends the draws of one placed item, inside enclosing clip groups of
// orientation `parent` (zero at page level), at opacity `alpha`.
void item_in(const doc::Document& doc, const Placed& item, const DisplayOptions& options, const Spin& parent,
             DrawList& out, float alpha, CommentIndex* comments = nullptr);

// The items of a text box whose text is warped, drawn warped: `items` are the
// box's placed items, `rect` its rectangle.
void warped_text(const doc::Document& doc, const std::vector<const Placed*>& items, const Rect& rect,
                 const doc::TextWarp& warp, const DisplayOptions& options, float alpha, DrawList& out);

// The display list of one object alone (the object preview): its own items,
// then, with `with_text`, the text of text box `story` as laid out on `page`.
DrawList object_display(const doc::Document& doc, const Page& page, const doc::InlineObject& object, const Rect& rect,
                        bool with_text, uint32_t story, const DisplayOptions& options);

}  // namespace folimo::layout::display
