#include "layout/textbox.h"

#include "layout/box.h"
#include "layout/model.h"

namespace folimo::layout {

// Chains are not followed yet: every box shows its own story.
void Chains::build(const doc::Document&) { built = true; }

namespace textbox {

uint32_t shown_story(Ctx&, uint32_t part) { return part; }

std::vector<Placed> lay(Ctx& ctx, uint32_t part, const doc::Blocks& blocks, doc::TextVert, size_t depth, float length) {
  return layout_box(ctx, doc::StoryRef::part(part), blocks, {}, length, nullptr, depth + 1, FloatFrame::none()).items;
}

// Text-box contents are not placed yet.
std::vector<Placed> box_items(Ctx&, uint32_t, const Rect&, size_t) { return {}; }

}  // namespace textbox

}  // namespace folimo::layout
