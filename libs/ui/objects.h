#pragma once
// The on-page object tools. Only what page layout's lookups call is here so
// far; the tools themselves (handles, moving, resizing) come later.

#include "doc/document.h"
#include "layout/display/hit.h"

namespace folimo::ui::objects {

// Whether the object under a hit may be dragged although it lies behind
// text. The object tools are not in this build yet, so no object behind text
// is draggable: always false.
bool behind_draggable(const doc::Document& doc, const layout::hit::ObjectHit& hit);

}  // namespace folimo::ui::objects
