#include "layout/place_table.h"

#include <algorithm>

#include "layout/builder.h"
#include "layout/model.h"
#include "layout/table/table.h"

namespace folimo::layout {

// Until tables are placed with their floats, header rows and row splits,
// a table goes into the flow row by row, a row that does not fit starting
// the next column or page.
void place_table(Ctx& ctx, PageBuilder& b, const doc::Table& t, size_t block, float body_top) {
  b.prev_para.reset();
  float width = b.column_width();
  table::TableLayout tl = table::layout_table(ctx, doc::StoryRef::body(), t, {uint32_t(block)}, width, 1);
  for (auto& row : tl.rows) {
    if (b.y + row.height > b.bottom + 0.01f && b.y > b.top + 0.01f) b.advance(block, body_top);
    float x = b.column_left() + tl.x;
    if (!b.pages.empty()) {
      for (auto& item : row.items) {
        item.translate(x, b.y);
        b.pages.back().items.push_back(std::move(item));
      }
    }
    b.y += row.height;
    b.max_y = std::max(b.max_y, b.y);
  }
}

}  // namespace folimo::layout
