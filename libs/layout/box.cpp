#include "layout/box.h"

#include <algorithm>
#include <cmath>

#include "layout/table/table.h"
#include "layout/wrap.h"

namespace folimo::layout {

BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, const table::CellText* cell, size_t depth, const FloatFrame&) {
  BoxLayout out;
  float y = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::vector<uint32_t> path = prefix;
    path.push_back(uint32_t(i));
    if (const doc::Table* t = blocks[i]->table()) {
      out.last_top = std::max(y, 0.0f);
      if (depth > kMaxBoxDepth) continue;
      table::TableLayout tl = table::layout_table(ctx, story, *t, path, width, depth + 1);
      for (auto& row : tl.rows) {
        for (auto& item : row.items) {
          item.translate(tl.x, y);
          out.items.push_back(std::move(item));
        }
        y += row.height;
      }
      continue;
    }
    const doc::Paragraph* p = blocks[i]->para();
    if (!p) continue;
    auto pl = ctx.para_labelled(*p, cell, {}, std::nullopt, width);
    out.last_top = std::max(y, 0.0f);
    y += std::max(pl->rp.spaceBefore, 0.0f);
    push_para(out.items, story, doc::Path(std::move(path)), pl, 0, y, width, 0, pl->lines.size());
    y += pl->height + std::max(pl->rp.spaceAfter, 0.0f);
  }
  out.height = std::max(y, 0.0f);
  return out;
}

}  // namespace folimo::layout
