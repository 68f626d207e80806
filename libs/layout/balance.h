#pragma once
// Column balancing: the columns of a section's last page made equally long
// when a continuous section follows.

#include <cstddef>
#include <functional>

namespace folimo::layout {

struct Ctx;
struct PageBuilder;
struct Snap;

// Places top-level block `block` into the flow, as the layout pass does
// (paragraphs through the flow, tables through table placement).
using BlockPlacer = std::function<void(Ctx& ctx, PageBuilder& b, size_t block, float body_top)>;

// Re-places the blocks [snap_block, end) from the snapshot, each through
// `place`, with the smallest column height that still holds them;
// `body_top` as for new pages.
void balance_columns(Ctx& ctx, PageBuilder& b, const Snap& snap, size_t snap_block, size_t end, float body_top,
                     const BlockPlacer& place);

}  // namespace folimo::layout
