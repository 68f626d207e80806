#include "layout/balance.h"

#include <algorithm>

#include "layout/builder.h"
#include "layout/model.h"
#include "layout/place_geom.h"

namespace folimo::layout {

namespace {

constexpr size_t kMaxBalancedPages = 16;

// Re-places blocks [from, to) from the snapshot with column height `h` on
// page `j`; whether the content fitted.
bool trial(Ctx& ctx, PageBuilder& b, const Snap& snap, size_t from, size_t to, size_t j, float top, float body_top,
           float h, const BlockPlacer& place) {
  // Back to the pages at the snapshot.
  b.pages.resize(std::min(b.pages.size(), snap.pages));
  if (!b.pages.empty()) {
    Page& last = b.pages.back();
    size_t now = b.front_counts.size() >= b.pages.size() ? b.front_counts[b.pages.size() - 1] : 0;
    size_t grew = now > snap.last_front ? now - snap.last_front : 0;
    grew = std::min(grew, last.items.size());
    last.items.erase(last.items.begin(), last.items.begin() + grew);
    last.front_count = last.front_count > grew ? last.front_count - grew : 0;
    if (last.items.size() > snap.items) last.items.resize(snap.items);
  }
  b.front_counts.resize(b.pages.size());
  if (!b.front_counts.empty()) b.front_counts.back() = snap.last_front;
  auto pages = std::move(b.pages);
  auto fronts = std::move(b.front_counts);
  b = snap.builder;
  b.pages = std::move(pages);
  b.front_counts = std::move(fronts);
  ctx.counters = snap.counters;
  ctx.equations = snap.equations;
  ctx.fields.page = snap.page_number;

  b.balance_target = std::pair{j, h};
  b.bottom = b.body_bottom - b.notes_allowance();
  if (b.pages.size() == j + 1) b.bottom = std::min(b.bottom, b.top + h);
  for (size_t k = from; k < to && b.pages.size() <= j + 1; ++k) place(ctx, b, k, body_top);
  b.balance_target.reset();
  b.bottom = b.body_bottom - b.notes_allowance();
  return b.pages.size() == j + 1 && b.max_y <= top + h + 0.5f;
}

}  // namespace

void balance_columns(Ctx& ctx, PageBuilder& b, const Snap& snap, size_t from, size_t to, float body_top,
                     const BlockPlacer& place) {
  if (b.pages.empty() || snap.pages == 0) return;
  size_t j = b.pages.size() - 1;
  if (b.column_break_page == j) return;
  if (j + 1 - snap.pages > kMaxBalancedPages) return;
  float top = b.top;
  float bottom = b.body_bottom - b.notes_allowance();
  float full = bottom - top, used = std::min(b.max_y, bottom) - top;
  place::balance_search(used, full, b.columns.size(),
                        [&](float h) { return trial(ctx, b, snap, from, to, j, top, body_top, h, place); });
}

}  // namespace folimo::layout
