#include "layout/table/widths.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "layout/para/layout.h"

namespace folimo::layout::table {

namespace {
MinPref max_pair(MinPref a, MinPref b) {
  auto m = [](float x, float y) { return std::isnan(y) ? x : std::isnan(x) ? y : std::max(x, y); };
  return {m(a.first, b.first), m(a.second, b.second)};
}

bool has_own_width(const doc::Table& t) {
  if (t.props.width || t.props.widthPct) return true;
  for (const auto& r : t.rows)
    for (const auto& c : r.cells)
      if (c.props.width || c.props.widthPct) return true;
  return false;
}
// Narrows the widest columns first, down to one common width, until the
// widths fit `limit`: a column of short words ("Parent") keeps its width
// while one with a long unbreakable word (a URL) gives way, since that word
// breaks anyway. Scales all alike when not even the narrowest fit.
void cap_widest(std::vector<float>& w, float limit) {
  std::vector<float> sorted = w;
  std::sort(sorted.begin(), sorted.end());
  float below = 0;  // the sum of the columns narrower than the cap
  for (size_t i = 0; i < sorted.size(); ++i) {
    float cap = (limit - below) / float(sorted.size() - i);
    if (cap <= sorted[i]) {
      if (cap < kMinColumn) break;
      for (float& x : w) x = std::min(x, cap);
      return;
    }
    below += sorted[i];
  }
  float s = std::accumulate(w.begin(), w.end(), 0.0f);
  if (s > 0)
    for (float& x : w) x *= limit / s;
}

}  // namespace

std::optional<doc::Level> list_level(const doc::Document& doc, const doc::Paragraph& p) {
  std::optional<doc::NumRef> ref = p.props.numbering;
  if (!ref) ref = doc.styles.resolve_para_in(p.props, nullptr).numbering;
  if (!ref || ref->num == 0) return std::nullopt;
  for (const auto& n : doc.numbering.nums) {
    if (n.id != ref->num) continue;
    for (const auto& [lv, level] : n.levelOverrides)
      if (lv == ref->level) return level;
    for (const auto& a : doc.numbering.abstracts)
      if (a.id == n.abstractId) {
        if (ref->level >= a.levels.size()) return std::nullopt;
        return a.levels[ref->level];
      }
    return std::nullopt;
  }
  return std::nullopt;
}

MinPref para_content(Ctx& ctx, const doc::Paragraph& p, const CellText* cell, const std::optional<doc::Level>& level,
                     float width) {
  std::optional<std::pair<std::string, doc::Level>> label;
  if (level) label = std::pair{std::string(), *level};
  return ctx.para_measured(p, cell, std::move(label), width);
}

size_t column_count(const doc::Table& t) {
  size_t n = t.grid.size();
  for (const auto& r : t.rows) {
    size_t s = 0;
    for (const auto& c : r.cells) s += doc::effective_span(c.props);
    n = std::max(n, s);
  }
  return std::max<size_t>(n, 1);
}

std::optional<std::vector<MinPref>> column_content(Ctx& ctx, const doc::Table& t,
                                                   const std::optional<doc::TableStyleProps>& style, size_t depth) {
  if (!ctx.doc) return std::nullopt;
  const size_t k = column_count(t);
  float dl = 5.4f, dr = 5.4f;
  if (t.props.cellMargins) {
    dl = (*t.props.cellMargins)[1];
    dr = (*t.props.cellMargins)[3];
  } else if (style && style->parts.cellMargins) {
    dl = (*style->parts.cellMargins)[1];
    dr = (*style->parts.cellMargins)[3];
  }
  std::vector<MinPref> cols(k, {0, 0});
  struct Spanning {
    size_t first, span;
    MinPref need;
  };
  std::vector<Spanning> spanning;
  bool any = false;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    size_t col = 0;
    for (const auto& cell : t.rows[r].cells) {
      size_t span = doc::effective_span(cell.props);
      size_t first = col;
      col += span;
      if (cell.props.vmerge == doc::VMerge::continue_) continue;
      std::optional<CellText> text;
      if (style)
        text = region_text(*style, region_set(t.props.look, r, t.rows.size(), first, span, k, style->parts.bandSize));
      MinPref content{0, 0};
      for (const auto& block : cell.blocks) {
        if (const auto* p = block->para()) {
          content = max_pair(content,
                             para_content(ctx, *p, text ? &*text : nullptr, list_level(*ctx.doc, *p), kMeasureWidth));
        } else if (const auto* nt = block->table(); nt && depth <= kMaxMeasureDepth) {
          float w = 0;
          if (nt->props.width && std::isfinite(*nt->props.width)) {
            w = *nt->props.width;
          } else if (has_own_width(*nt)) {
            for (float g : nt->grid)
              if (std::isfinite(g)) w += std::max(g, 0.0f);
          }
          w = std::clamp(w, 0.0f, kMeasureWidth);
          if (w > 0 && nt->props.fixed) {
            content = max_pair(content, {w, w});
          } else {
            std::optional<doc::TableStyleProps> ns;
            if (nt->props.style) ns = ctx.doc->styles.table_style(*nt->props.style);
            MinPref sum{0, 0};
            if (auto inner = column_content(ctx, *nt, ns, depth + 1))
              for (auto [a, b] : *inner) {
                sum.first += a;
                sum.second += b;
              }
            content = max_pair(content, max_pair({w, w}, sum));
          }
        }
      }
      if (content.second > 0) any = true;
      float ml = cell.props.margins ? (*cell.props.margins)[1] : dl;
      float mr = cell.props.margins ? (*cell.props.margins)[3] : dr;
      MinPref need{content.first + ml + mr, content.second + ml + mr};
      if (span == 1 && first < k)
        cols[first] = max_pair(cols[first], need);
      else if (span > 1)
        spanning.push_back({first, span, need});
    }
  }
  for (const auto& s : spanning) {
    size_t end = std::min(s.first + s.span, k);
    if (s.first >= end) continue;
    MinPref have{0, 0};
    for (size_t c = s.first; c < end; ++c) {
      have.first += cols[c].first;
      have.second += cols[c].second;
    }
    float n = float(end - s.first);
    float e1 = std::max(s.need.first - have.first, 0.0f) / n, e2 = std::max(s.need.second - have.second, 0.0f) / n;
    for (size_t c = s.first; c < end; ++c) {
      cols[c].first += e1;
      cols[c].second += e2;
    }
  }
  if (!any) return std::nullopt;
  return cols;
}

std::pair<std::vector<float>, float> table_widths(Ctx& ctx, const doc::Table& t,
                                                  const std::optional<doc::TableStyleProps>& style, float avail,
                                                  size_t depth) {
  const size_t k = column_count(t);
  std::vector<float> w(k);
  if (t.grid.size() == k) {
    for (size_t i = 0; i < k; ++i)
      w[i] = std::isfinite(t.grid[i]) ? std::max(t.grid[i], kMinColumn) : kDefaultGridWidth;
  } else {
    std::fill(w.begin(), w.end(), avail / float(k));
  }
  auto sum = [&] { return std::accumulate(w.begin(), w.end(), 0.0f); };
  // Cell widths of a uniform table.
  if (!t.rows.empty() && t.rows[0].cells.size() == k) {
    std::vector<float> cw;
    for (const auto& c : t.rows[0].cells)
      if (c.props.width && std::isfinite(*c.props.width) && *c.props.width > 0) cw.push_back(*c.props.width);
    if (cw.size() == k) {
      float cs = std::accumulate(cw.begin(), cw.end(), 0.0f);
      bool uniform = std::isfinite(cs) && std::fabs(cs - sum()) <= 0.01f;
      for (const auto& r : t.rows) {
        if (!uniform || r.cells.size() != k) {
          uniform = false;
          break;
        }
        for (size_t i = 0; i < k; ++i) {
          const auto& p = r.cells[i].props;
          if (p.span >= 2 || p.widthPct || !p.width || *p.width != cw[i]) uniform = false;
        }
      }
      if (uniform) w = cw;
    }
  }
  float total = sum();
  std::optional<float> target;
  if (t.props.widthPct && *t.props.widthPct > 0) {
    float base = depth > 1 ? avail : ctx.base_width.value_or(avail);
    target = std::min(*t.props.widthPct / 100.0f, 10.0f) * base;
  } else if (t.props.width && *t.props.width > 0) {
    target = *t.props.width;
  }
  if (target) {
    float f = *target / std::max(total, 1.0f);
    for (float& x : w) x *= f;
    total = *target;
  }
  if (total > 1.5f * avail && !t.props.fixed) {
    float f = avail / std::max(total, 1.0f);
    for (float& x : w) x *= f;
    total = avail;
  }
  if (ctx.plain_view && depth == 1 && avail > 0 && avail < total) {
    float m = std::min(avail / float(k), 28.0f), f = avail / std::max(total, 1.0f);
    for (float& x : w) x = std::max(x * f, m);
    total = sum();
  }
  float table_w = total;
  if (!t.props.fixed) {
    if (auto content = column_content(ctx, t, style, depth)) {
      if (std::isfinite(avail) && content->size() == k) {
        bool autofit = !has_own_width(t);
        if (autofit) {
          float S = 0, M = 0;
          for (auto [mn, pf] : *content) {
            S += std::max(mn, pf);
            M += mn;
          }
          float f = avail >= S ? 1.0f : (avail <= M || S - M < 0.01f) ? 0.0f : (avail - M) / (S - M);
          for (size_t i = 0; i < k; ++i) {
            auto [mn, pf] = (*content)[i];
            w[i] = std::max(mn + (std::max(mn, pf) - mn) * f, kMinColumn);
          }
        } else {
          float shortage = 0, slack = 0;
          for (size_t i = 0; i < k; ++i) {
            shortage += std::max((*content)[i].first - w[i], 0.0f);
            slack += std::max(w[i] - (*content)[i].first, 0.0f);
          }
          if (shortage >= 0.01f) {
            float r = std::min(shortage / std::max(slack, 0.01f), 1.0f);
            for (size_t i = 0; i < k; ++i) {
              float mn = (*content)[i].first;
              w[i] = w[i] < mn ? mn : w[i] - (w[i] - mn) * r;
            }
          }
        }
      }
      float limit = std::max(avail, table_w);
      if (sum() > limit) cap_widest(w, limit);
      table_w = sum();
    }
  }
  return {w, table_w};
}

}  // namespace folimo::layout::table
