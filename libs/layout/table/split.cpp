#include "layout/table/split.h"

#include <algorithm>
#include <cmath>

namespace folimo::layout::table {

namespace {
constexpr float kEps = 0.01f;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

struct LineCut {
  size_t split;
};
}  // namespace

std::optional<std::pair<RowLayout, RowLayout>> split_row(const RowLayout& row, float avail) {
  if (!(avail > 0) || avail >= row.height) return std::nullopt;
  const float budget = avail - std::min(avail, std::max(row.bottom, 0.0f));
  const size_t ncells = row.cells.size();
  auto range = [&](const CellPart& c) -> std::pair<size_t, size_t> {
    if (c.start > c.end || c.end > row.items.size()) return {0, 0};
    return {c.start, c.end};
  };
  size_t shortest = SIZE_MAX;
  for (const auto& it : row.items)
    if (const auto* m = std::get_if<Cell>(&it.v)) shortest = std::min(shortest, m->table.size());

  auto top_of = [](const Lines& l, size_t u) { return l.para->lines[u].top; };
  auto valid = [](const Lines& l) { return l.para && l.l0 < l.l1 && l.l1 <= l.para->lines.size(); };

  // Split line of every upright Lines item.
  std::vector<std::optional<size_t>> splits(row.items.size());
  std::vector<std::optional<float>> cut(ncells);
  bool fits = false;
  for (size_t ci = 0; ci < ncells; ++ci) {
    auto [s, e] = range(row.cells[ci]);
    float lowest = -INFINITY;
    for (size_t i = s; i < e; ++i)
      if (const auto* l = std::get_if<Lines>(&row.items[i].v);
          l && l->turn == doc::TextDirection::horizontal && valid(*l))
        lowest = std::max(lowest, l->y + top_of(*l, l->l1 - 1) + l->para->lines[l->l1 - 1].height - top_of(*l, l->l0));
    for (size_t i = s; i < e; ++i) {
      const auto* l = std::get_if<Lines>(&row.items[i].v);
      if (!l || l->turn != doc::TextDirection::horizontal || !valid(*l)) continue;
      const auto& lines = l->para->lines;
      float bottom_last = l->y + top_of(*l, l->l1 - 1) + lines[l->l1 - 1].height - top_of(*l, l->l0);
      bool last_piece = l->l1 == lines.size() && bottom_last >= lowest - kEps;
      size_t split = l->l1;
      for (size_t u = l->l0; u < l->l1; ++u) {
        float b = l->y + top_of(*l, u) + lines[u].height - top_of(*l, l->l0);
        if (last_piece && u + 1 == lines.size() && row.cells[ci].flows) b = std::max(b, row.cells[ci].content_bottom);
        if (b > budget + kEps) {
          split = u;
          break;
        }
      }
      if (split > l->l0 && l->para->rp.widowControl) {
        // A lone last line pulls one more with it; a lone first line goes too.
        if (split + 1 == lines.size() && split < l->l1)
          split -= 1;
        else if (l->l0 == 0 && split == 1 && split < l->l1)
          split = 0;
        split = std::max(split, l->l0);
      }
      splits[i] = split;
      if (split > l->l0) fits = true;
      if (split < l->l1) {
        float c = l->y + top_of(*l, split) - top_of(*l, l->l0);
        cut[ci] = cut[ci] ? std::min(*cut[ci], c) : c;
      }
    }
    for (size_t i = s; i < e; ++i)
      if (const auto* m = std::get_if<Cell>(&row.items[i].v); m && m->table.size() > shortest) {
        if (m->rect.y < avail && m->rect.y + m->rect.h > avail + kEps)
          cut[ci] = cut[ci] ? std::min(*cut[ci], avail) : avail;
      }
  }
  std::optional<float> global;
  for (const auto& c : cut)
    if (c) global = global ? std::min(*global, *c) : *c;
  if (!fits || !global) return std::nullopt;

  float upper = std::max(row.height - std::max(*global - kContinuationGap, 0.0f), 4.0f);
  if (!std::isfinite(upper)) upper = 4;
  std::vector<float> shift(ncells);
  float need = row.height - avail;
  for (size_t ci = 0; ci < ncells; ++ci) {
    shift[ci] = std::max((cut[ci] ? *cut[ci] : *global) - kContinuationGap, 0.0f);
    if (cut[ci]) {
      const CellPart& c = row.cells[ci];
      need = std::max(need, (c.flows ? c.content_bottom + row.bottom : row.height) - shift[ci]);
    }
  }
  float nh = std::min(upper, std::max(need, 4.0f));
  float row_shift = std::max(row.height - nh, 0.0f);

  RowLayout first, cont;
  first.height = avail;
  first.bottom = row.bottom;
  cont.height = nh;
  cont.bottom = row.bottom;
  for (size_t ci = 0; ci < ncells; ++ci) {
    auto [s, e] = range(row.cells[ci]);
    CellPart part;
    part.start = cont.items.size();
    part.flows = row.cells[ci].flows;
    part.content_bottom = row.cells[ci].flows ? row.cells[ci].content_bottom - shift[ci] : row.cells[ci].content_bottom;
    // A filled or cell rectangle cut at the split: the part above it stays,
    // the rest moves up into the continuation.
    auto split_rect = [&](const auto& item) {
      float y = item.rect.y, bottom = y + item.rect.h;
      float s2 = bottom >= row.height - kEps ? row_shift : shift[ci];
      if (y < avail) {
        auto a = item;
        a.rect.h = std::max(fin(std::min(bottom, avail) - y), 0.0f);
        first.items.push_back({a});
      }
      if (bottom > avail) {
        auto b = item;
        b.rect.y = std::max(y - s2, 0.0f);
        b.rect.h = std::max(fin(bottom - s2 - b.rect.y), 0.0f);
        cont.items.push_back({b});
      }
    };
    for (size_t i = s; i < e; ++i) {
      const Placed& it = row.items[i];
      if (const auto* l = std::get_if<Lines>(&it.v)) {
        if (l->turn != doc::TextDirection::horizontal || !splits[i]) {
          first.items.push_back(it);
          continue;
        }
        size_t sp = *splits[i];
        if (sp > l->l0) {
          Lines a = *l;
          a.l1 = sp;
          first.items.push_back({a});
        }
        if (sp < l->l1) {
          Lines b = *l;
          b.l0 = sp;
          b.y = l->y + top_of(*l, sp) - top_of(*l, l->l0) - shift[ci];
          cont.items.push_back({b});
        }
      } else if (const auto* f = std::get_if<Fill>(&it.v)) {
        split_rect(*f);
      } else if (const auto* m = std::get_if<Cell>(&it.v)) {
        split_rect(*m);
      } else if (const auto* r = std::get_if<Rule>(&it.v)) {
        if (std::fabs(r->y0 - r->y1) <= kEps) {
          if (r->y0 <= kEps) {
            first.items.push_back(it);
            cont.items.push_back(it);
          } else if (r->y0 >= row.height - kEps) {
            Rule a = *r;
            a.y0 = a.y1 = avail;
            first.items.push_back({a});
            Rule b = *r;
            b.y0 -= row_shift;
            b.y1 -= row_shift;
            cont.items.push_back({b});
          } else if (r->y0 <= avail) {
            first.items.push_back(it);
          } else {
            Rule b = *r;
            b.y0 -= shift[ci];
            b.y1 -= shift[ci];
            cont.items.push_back({b});
          }
        } else {
          float top = std::min(r->y0, r->y1), bottom = std::max(r->y0, r->y1);
          float s2 = bottom >= row.height - kEps ? row_shift : shift[ci];
          if (avail > top) {
            Rule a = *r;
            a.y0 = top;
            a.y1 = std::min(bottom, avail);
            first.items.push_back({a});
          }
          if (avail < bottom) {
            Rule b = *r;
            b.y0 = std::max(top - s2, 0.0f);
            b.y1 = bottom - s2;
            cont.items.push_back({b});
          }
        }
      }
    }
    part.end = cont.items.size();
    cont.cells.push_back(part);
  }
  return std::pair{std::move(first), std::move(cont)};
}

}  // namespace folimo::layout::table
