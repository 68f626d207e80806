#include "layout/box.h"

#include <algorithm>
#include <cmath>

#include "layout/para/layout.h"
#include "layout/table/table.h"

namespace folimo::layout {

void Placed::translate(float dx, float dy) {
  std::visit(
      [&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Lines>) {
          item.x += dx;
          item.y += dy;
        } else if constexpr (std::is_same_v<T, Rule>) {
          item.x0 += dx;
          item.x1 += dx;
          item.y0 += dy;
          item.y1 += dy;
        } else {
          item.rect[0] += dx;
          item.rect[1] += dy;
        }
      },
      v);
}

void Placed::turn(uint8_t dir, float ox, float oy) {
  if (dir != 1 && dir != 2) {
    translate(ox, oy);
    return;
  }
  auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  auto point = [&](float& x, float& y) {
    float px = x, py = y;
    x = fin(dir == 1 ? ox - py : ox + py);
    y = fin(dir == 1 ? oy + px : oy - px);
  };
  std::visit(
      [&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Lines>) {
          point(item.x, item.y);
          item.turn = dir;
        } else if constexpr (std::is_same_v<T, Rule>) {
          point(item.x0, item.y0);
          point(item.x1, item.y1);
        } else {
          auto& [x, y, w, h] = item.rect;
          // Turned as a box: width and height exchange.
          float nx = dir == 1 ? ox - y - h : ox + y;
          float ny = dir == 1 ? oy + x : oy - x - w;
          item.rect = {fin(nx), fin(ny), fin(h), fin(w)};
        }
      },
      v);
}

BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, bool, const table::CellText* cell, size_t depth) {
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
    para::ParaEnv env;
    env.doc = ctx.doc;
    env.avail_width = width;
    env.table_style = cell;
    auto pl = std::make_shared<const para::ParaLayout>(para::layout_para(*p, env));
    const doc::ResolvedPara& rp = pl->rp;
    out.last_top = std::max(y, 0.0f);
    y += std::max(rp.spaceBefore, 0.0f);
    out.items.push_back(Placed{Lines{story, doc::Path(std::move(path)), pl, 0, pl->lines.size(), 0, y, 0}});
    y += pl->height + std::max(rp.spaceAfter, 0.0f);
  }
  out.height = std::max(y, 0.0f);
  return out;
}

}  // namespace folimo::layout
