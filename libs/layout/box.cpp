#include "layout/box.h"

#include <algorithm>

#include "layout/para/layout.h"

namespace folimo::layout {

void Placed::translate(float dx, float dy) {
  std::visit(
      [&](auto& item) {
        item.x += dx;
        item.y += dy;
      },
      v);
}

BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, bool, const table::CellText* cell, size_t) {
  BoxLayout out;
  float y = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const doc::Paragraph* p = blocks[i]->para();
    if (!p) continue;  // nested tables come with table layout
    para::ParaEnv env;
    env.doc = ctx.doc;
    env.avail_width = width;
    env.table_style = cell;
    auto pl = std::make_shared<const para::ParaLayout>(para::layout_para(*p, env));
    const doc::ResolvedPara& rp = pl->rp;
    out.last_top = std::max(y, 0.0f);
    y += std::max(rp.spaceBefore, 0.0f);
    std::vector<uint32_t> path = prefix;
    path.push_back(uint32_t(i));
    out.items.push_back(Placed{Lines{story, doc::Path(std::move(path)), pl, 0, pl->lines.size(), 0, y, 0}});
    y += pl->height + std::max(rp.spaceAfter, 0.0f);
  }
  out.height = std::max(y, 0.0f);
  return out;
}

}  // namespace folimo::layout
