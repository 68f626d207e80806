#include "layout/table/autofit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "layout/para/layout.h"
#include "layout/table/cell.h"

namespace folimo::layout::table {

namespace {

float positive(float x) { return x > 0 ? x : 0.0f; }

bool is_content(para::ClKindTag k) {
  using enum para::ClKindTag;
  return k != Space && k != LineBreak && k != PageBreak && k != ColumnBreak && k != Marker;
}

// (widest word, widest line) of a paragraph laid out without wrapping,
// with its indents.
MinPref measure_para(const doc::Paragraph& p, const para::ParaEnv& env) {
  para::ParaLayout pl = para::layout_para(p, env);
  float word = 0, widest_word = 0;
  for (size_t i = 0; i < pl.clusters.size(); ++i) {
    const auto& c = pl.clusters[i];
    auto k = c.kind.tag;
    if (k == para::ClKindTag::Marker) continue;
    if (k != para::ClKindTag::Text && k != para::ClKindTag::Object) {
      word = 0;
      continue;
    }
    if (c.adv > 0) word += c.adv;
    widest_word = std::max(widest_word, word);
    // Hyphenation points do not make a word narrower for measuring.
    if (c.break_after && !std::binary_search(pl.hyph_after.begin(), pl.hyph_after.end(), uint32_t(i))) word = 0;
  }
  float mn = std::isfinite(widest_word) ? widest_word : 0.0f;
  float widest_line = 0;
  for (const auto& ln : pl.lines) {
    float left = std::numeric_limits<float>::infinity(), right = -left;
    for (size_t i = ln.c0; i < ln.c1 && i < pl.clusters.size() && i - ln.c0 < ln.xs.size(); ++i) {
      float x = ln.xs[i - ln.c0];
      left = std::min(left, x);
      if (is_content(pl.clusters[i].kind.tag)) right = std::max(right, x + pl.clusters[i].adv);
    }
    if (ln.hyphen) right += ln.hyphen->adv;
    if (right > left) widest_line = std::max(widest_line, right - left);
  }
  float pref = std::isfinite(widest_line) ? std::max(widest_line, mn) : mn;
  float ind = positive(pl.rp.indentLeft) + positive(pl.rp.indentRight) + positive(pl.rp.indentFirst);
  return {mn + ind, pref + ind};
}

MinPref max_pair(MinPref a, MinPref b) { return {std::max(a.first, b.first), std::max(a.second, b.second)}; }

}  // namespace

std::vector<MinPref> measure_table_columns(const doc::Document& doc, const doc::Table& t) {
  std::optional<doc::TableStyleProps> style;
  if (t.props.style) style = doc.styles.table_style(*t.props.style);
  const auto dm = default_margins(doc, t);
  const size_t k = std::min(column_count(t), kAutofitMaxColumns);
  std::vector<MinPref> cols(k, {0, 0});
  struct Spanning {
    size_t first, span;
    MinPref need;
  };
  std::vector<Spanning> spanning;

  fields::FieldCtx fc;
  para::ParaEnv env;
  env.doc = &doc;
  env.fields = &fc;
  env.avail_width = kAutofitLayoutWidth;
  size_t budget = kAutofitParaBudget;
  bool stop = false;

  for (size_t r = 0; r < t.rows.size() && !stop; ++r) {
    size_t col = 0;
    for (const auto& cell : t.rows[r].cells) {
      const size_t span = doc::effective_span(cell.props), first = col;
      col += span;
      if (first >= k) break;
      float ml = cell.props.margins ? (*cell.props.margins)[1] : dm[1];
      float mr = cell.props.margins ? (*cell.props.margins)[3] : dm[3];
      std::optional<CellText> text;
      if (style)
        text = region_text(*style, region_set(t.props.look, r, t.rows.size(), first, span, k, style->parts.bandSize));
      env.table_style = text ? &*text : nullptr;

      MinPref content{kAutofitContentFloor, kAutofitContentFloor};
      bool measured =
          cell.props.vmerge != doc::VMerge::continue_ && cell.props.textDirection == doc::TextDirection::horizontal;
      for (size_t b = 0; measured && b < cell.blocks.size(); ++b) {
        const auto& block = cell.blocks[b];
        if (const auto* nt = block->table()) {
          float w = 0;
          for (float g : nt->grid)
            if (std::isfinite(g)) w += std::clamp(g, 0.0f, kAutofitCellCap);
          content = max_pair(content, {w, w});
        } else if (const auto* p = block->para()) {
          if (budget == 0) {
            stop = true;
            break;
          }
          --budget;
          content = max_pair(content, measure_para(*p, env));
        }
      }
      if (stop) break;
      float m = positive(ml) + positive(mr);
      MinPref need{std::min(content.first + m, kAutofitCellCap), std::min(content.second + m, kAutofitCellCap)};
      if (span == 1)
        cols[first] = max_pair(cols[first], need);
      else
        spanning.push_back({first, span, need});
    }
  }

  for (const auto& s : spanning) {
    const size_t end = std::min(s.first + s.span, k);
    if (s.first >= end) continue;
    MinPref have{0, 0};
    for (size_t c = s.first; c < end; ++c) {
      have.first += cols[c].first;
      have.second += cols[c].second;
    }
    const float n = float(end - s.first);
    const float dmin = positive((s.need.first - have.first) / n), dpref = positive((s.need.second - have.second) / n);
    for (size_t c = s.first; c < end; ++c) {
      cols[c].first += dmin;
      cols[c].second = std::max(cols[c].second + dpref, cols[c].first);
    }
  }

  const float floor = positive(dm[1]) + positive(dm[3]) + kAutofitContentFloor;
  for (auto& [mn, pf] : cols) {
    mn = std::max(mn, floor);
    pf = std::max(pf, mn);
  }
  return cols;
}

std::vector<float> autofit_widths(const std::vector<MinPref>& pairs, float avail) {
  auto clean = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, kAutofitCellCap) : 0.0f; };
  std::vector<MinPref> ps;
  ps.reserve(pairs.size());
  float M = 0, P = 0;
  for (auto [mn, pf] : pairs) {
    mn = clean(mn);
    pf = std::max(clean(pf), mn);
    ps.emplace_back(mn, pf);
    M += mn;
    P += pf;
  }
  avail = clean(avail);
  std::vector<float> out;
  out.reserve(ps.size());
  for (auto [mn, pf] : ps) {
    if (P <= avail)
      out.push_back(pf);
    else if (M >= avail || P <= M)
      out.push_back(mn);
    else
      out.push_back(mn + (pf - mn) * (avail - M) / (P - M));
  }
  return out;
}

}  // namespace folimo::layout::table
