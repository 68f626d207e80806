#include "layout/place_table.h"

#include <algorithm>
#include <cmath>

#include "layout/builder.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/notes.h"
#include "layout/place_geom.h"
#include "layout/table/cell.h"
#include "layout/table/split.h"
#include "layout/table/table.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kTol = 0.01f;
constexpr size_t kMaxClearPasses = 64;
constexpr size_t kMaxRowMoves = 1000;
constexpr size_t kMaxRepeatedHeaders = 200000;
constexpr float kMaxTableSize = 100000;

std::optional<std::pair<float, float>> current_column(const PageBuilder& b) {
  if (b.column < b.columns.size()) return b.columns[b.column];
  return std::nullopt;
}

// Items of a row moved to (x, y) and appended to the last page; returns
// the range appended.
std::span<const Placed> put_row(PageBuilder& b, const table::RowLayout& row, float x, float y) {
  if (b.pages.empty()) return {};
  auto& items = b.pages.back().items;
  size_t from = items.size();
  for (const auto& it : row.items) {
    items.push_back(it);
    items.back().translate(x, y);
  }
  return std::span<const Placed>(items).subspan(from);
}

bool overlaps(const Rect& a, float x, float y, float w, float h) {
  return a.x < x + w && x < a.x + a.w && a.y < y + h && y < a.y + a.h;
}

// Whether a rectangle lies over anything already on the page: the text of
// lines (cluster by cluster), rules and the rectangles of other items.
bool covers_content(const Page& page, const Rect& r) {
  for (const auto& it : page.items) {
    if (const auto* l = std::get_if<Lines>(&it.v)) {
      if (!l->para || l->turn != doc::TextDirection::horizontal) {
        auto [t, btm] = v_span(it);
        if (r.y < btm && t < r.y + r.h) return true;
        continue;
      }
      const auto& pl = *l->para;
      if (l->l0 >= pl.lines.size()) continue;
      float t0 = pl.lines[l->l0].top;
      for (size_t i = l->l0; i < l->l1 && i < pl.lines.size(); ++i) {
        const auto& line = pl.lines[i];
        float ly = l->y + line.top - t0;
        if (!(r.y < ly + line.height && ly < r.y + r.h)) continue;
        if (i == 0 && pl.label) {
          if (r.x < l->x + line.right && l->x + line.left < r.x + r.w) return true;
          continue;
        }
        for (size_t c = line.c0; c < line.c1 && c < pl.clusters.size(); ++c) {
          auto k = pl.clusters[c].kind.tag;
          using T = para::ClKindTag;
          if (k != T::Text && k != T::Space && k != T::Tab && k != T::Object) continue;
          for (auto [x0, x1] : line.spans(c, c + 1))
            if (r.x < l->x + x1 && l->x + x0 < r.x + r.w) return true;
        }
      }
    } else if (const auto* rule = std::get_if<Rule>(&it.v)) {
      float x = std::min(rule->x0, rule->x1), y = std::min(rule->y0, rule->y1);
      if (overlaps(r, x, y, std::abs(rule->x1 - rule->x0), std::abs(rule->y1 - rule->y0))) return true;
    } else {
      const Rect* own = std::visit(
          [](const auto& x) -> const Rect* {
            if constexpr (requires { x.rect; })
              return &x.rect;
            else
              return nullptr;
          },
          it.v);
      if (own && overlaps(r, own->x, own->y, own->w, own->h)) return true;
    }
  }
  return false;
}

void place_floating(Ctx& ctx, PageBuilder& b, const doc::Table& t, const table::TableLayout& tl, float total,
                    float left_off, size_t block, float body_top) {
  const doc::TableFloat& tf = *t.props.float_;
  std::array<float, 4> dist{};
  for (size_t i = 0; i < 4; ++i) dist[i] = place::clamp_dist(tf.dist[i]);
  auto size = [](float v) { return std::isfinite(v) ? std::clamp(v, 1.0f, kMaxTableSize) : 1.0f; };
  float w = size(tl.width), h = size(total);
  Rect rect;
  for (int attempt = 0; attempt < 2; ++attempt) {
    float x = float_table_x(b, tf, ctx.mirror, w, left_off);
    float y = place::table_y(*b.section, tf, b.y, h);
    rect = Rect{x, y, w, h};
    if (!b.float_tables.empty() && !tf.overlap)
      rect = clear_of_float_tables(rect, tf, b.float_tables, left_off,
                                   place::table_frame_left(*b.section, current_column(b), tf));
    if (attempt == 1) break;
    float bottom;
    if (tf.vRel == doc::Anchor::paragraph)
      bottom = rect.y + rect.h;
    else if (b.pages.empty() || !covers_content(b.pages.back(), rect))
      break;
    else
      bottom = b.y + h;
    if (!(bottom > b.bottom + kTol && b.y > b.top + kTol)) break;
    b.advance(block, body_top);
  }
  float y = rect.y;
  for (const auto& row : tl.rows) {
    put_row(b, row, rect.x, y);
    y += row.height;
  }
  Rect grown{rect.x - dist[0], rect.y - dist[1], std::max(rect.w + dist[0] + dist[2], 0.0f),
             std::max(rect.h + dist[1] + dist[3], 0.0f)};
  b.exclusions.push_back(PageExclusion{grown, false, nullptr, doc::WrapText::bothSides});
  b.float_tables.push_back(rect);
}

}  // namespace

void place_table(Ctx& ctx, PageBuilder& b, const doc::Table& t, size_t block, float body_top) {
  b.prev_para.reset();
  auto col = current_column(b);
  float width = col ? col->second : place::text_width(*b.section);
  const auto held = ctx.body_table(t, block, width);
  const table::TableLayout& tl = *held;
  float left_off = ctx.doc->settings.compatMode < 15 ? table::first_cell_left_margin(*ctx.doc, t) : 0;
  float total = 0;
  for (const auto& r : tl.rows) total += r.height;
  float G = b.section->marginLeft + b.section->gutter;
  float tx = tl.x;
  if (t.props.float_ && !b.endless) {
    if (total <= b.body_bottom - b.notes_allowance() - b.top + kTol) {
      place_floating(ctx, b, t, tl, total, left_off, block, body_top);
      return;
    }
    tx = float_table_x(b, *t.props.float_, ctx.mirror, tl.width, left_off) - (G + (col ? col->first : 0));
  }
  auto origin_x = [&] {
    auto c = current_column(b);
    return G + (c ? c->first : 0) + tx;
  };

  // Below floats that cover the table's span at the cursor.
  for (size_t pass = 0; pass < kMaxClearPasses; ++pass) {
    float x0 = origin_x(), x1 = x0 + tl.width;
    std::optional<float> low;
    for (const auto& e : b.exclusions) {
      float top = e.rect.y, bottom = e.rect.y + e.rect.h;
      if (top <= b.y + kTol && b.y < bottom && e.rect.x < x1 && e.rect.x + e.rect.w > x0)
        low = low ? std::max(*low, bottom) : bottom;
    }
    if (!low) break;
    b.y = *low;
  }

  size_t heads = std::min(place::header_rows(t), tl.rows.size());
  auto may_break = [&](size_t r) { return r < t.rows.size() && place::row_may_break(t.rows[r].props); };
  // The headers are not left alone at the foot of a column.
  if (heads > 0 && tl.rows.size() > heads && b.y > b.top + kTol) {
    float hsum = 0;
    for (size_t r = 0; r < heads; ++r) hsum += tl.rows[r].height;
    float space = b.bottom - b.y - hsum;
    const auto& first = tl.rows[heads];
    if (first.height > space + kTol && (!may_break(heads) || !table::split_row(first, space)))
      b.advance(block, body_top);
  }

  size_t repeated = 0;
  // A merged cell cut by a page break between rows is closed at the page
  // foot and opened again at the head of the next page.
  std::vector<Rule> foot;
  float foot_y = 0;
  bool page_head = false;
  auto put_rules = [&](const std::vector<Rule>& rules, float y) {
    if (b.pages.empty()) return;
    for (const Rule& rule : rules) {
      b.pages.back().items.push_back(Placed{rule});
      b.pages.back().items.back().translate(origin_x(), y);
    }
  };
  auto place = [&](const table::RowLayout& row, bool notes) {
    if (page_head && notes) put_rules(row.head, b.y);
    page_head = false;
    auto added = put_row(b, row, origin_x(), b.y);
    foot = row.foot;
    foot_y = b.y;
    b.y += row.height;
    b.max_y = std::max(b.max_y, b.y);
    if (notes) table_notes(ctx, b, added);
  };
  for (size_t r = 0; r < tl.rows.size(); ++r) {
    bool is_header = r < heads;
    auto move_on = [&] {
      put_rules(foot, foot_y);
      foot.clear();
      b.advance(block, body_top);
      if (is_header) return;
      for (size_t h = 0; h < heads && repeated < kMaxRepeatedHeaders; ++h, ++repeated) place(tl.rows[h], false);
      page_head = true;
    };
    const doc::RowProps* props = r < t.rows.size() ? &t.rows[r].props : nullptr;
    bool breaks = may_break(r);
    // The row as laid out until it splits; then its rest.
    std::optional<table::RowLayout> rest;
    const table::RowLayout* piece = &tl.rows[r];
    bool first_piece = true, moved = false;
    for (size_t moves = 0;; ++moves) {
      if (b.y + piece->height <= b.bottom + kTol || moves >= kMaxRowMoves) {
        place(*piece, true);
        break;
      }
      bool try_split = breaks;
      if (try_split && first_piece && props && props->heightRule == doc::HeightRule::atLeast && props->height &&
          *props->height > b.bottom - b.y + kTol)
        try_split = *props->height > b.bottom - body_top + kTol;
      if (try_split)
        if (auto parts = table::split_row(*piece, b.bottom - b.y)) {
          place(parts->first, true);
          rest = std::move(parts->second);
          piece = &*rest;
          first_piece = false;
          move_on();
          continue;
        }
      if (moved || std::abs(b.y - b.top) <= kTol) {
        place(*piece, true);
        break;
      }
      move_on();
      moved = true;
    }
  }
}

}  // namespace folimo::layout
