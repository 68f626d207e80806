#pragma once
// Paragraph flow: one laid-out body paragraph fitted into the pages, with
// its spacing, keep rules, widow and orphan control, breaks in the text,
// footnotes of its lines and margin line numbers.

#include <cstddef>
#include <limits>

#include "doc/para.h"

namespace folimo::layout {

struct Ctx;
struct PageBuilder;

// Places the paragraph of top-level block `block`; `body_top` is handed to
// PageBuilder::new_page. A block in the context's `skip` list takes no height.
void place_para(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t block, float body_top);
// The flow proper.
void place_para_in_flow(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t block, float body_top);
// The height keep-with-next needs from the block after `block`: the
// following paragraphs that keep with their next whole (counting stops once
// past `limit`, or at `depth` past the deepest chain), then the first lines
// of the one after.
float next_first_line(Ctx& ctx, size_t block, size_t depth, float width,
                      float limit = std::numeric_limits<float>::infinity());

}  // namespace folimo::layout
