#pragma once
// Table placement: a top-level body table put into the page flow, floated at
// its anchored position or placed row by row across columns and pages.

#include <cstddef>

#include "doc/table.h"

namespace folimo::layout {

struct Ctx;
struct PageBuilder;

// Places the table of top-level block `block`; `body_top` is handed to
// PageBuilder::new_page for pages the table begins.
void place_table(Ctx& ctx, PageBuilder& b, const doc::Table& t, size_t block, float body_top);

}  // namespace folimo::layout
