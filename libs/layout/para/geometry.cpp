#include <algorithm>
#include <cmath>

#include "fonts/text.h"
#include "layout/para/lines.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

namespace {
float logical_start(const VisCl& v) { return (v.level & 1) ? v.x + v.w : v.x; }
float logical_end(const VisCl& v) { return (v.level & 1) ? v.x : v.x + v.w; }

bool is_break(const Cluster& c) {
  return c.kind.is(ClKindTag::LineBreak) || c.kind.is(ClKindTag::PageBreak) || c.kind.is(ClKindTag::ColumnBreak);
}

// Whether the line's stop is one of its caret stops.
bool stop_is_own(const ParaLayout& pl, size_t li) {
  const Line& l = pl.lines[li];
  if (l.c1 <= l.c0) return true;
  if (l.end == LineEnd::Wrap && li + 1 < pl.lines.size()) return false;
  if (l.c1 - 1 < pl.clusters.size() && is_break(pl.clusters[l.c1 - 1])) return false;
  return true;
}

// The x of `off` on a line with visual clusters, searching the clusters from
// `k` on and leaving `k` at the one found. Which cluster holds an offset only
// moves forward as the offset grows, so ascending offsets can share `k`.
std::optional<float> vis_x(const ParaLayout& pl, const Line& l, size_t off, size_t& k) {
  const auto& clusters = pl.clusters;
  for (; k < l.c1 && k < clusters.size(); ++k) {
    if (!(off < clusters[k].end || off <= clusters[k].start)) continue;
    size_t j = k - l.c0;
    if (j >= l.vis.size()) return std::nullopt;
    if (j == 0 || off > clusters[k].start) return logical_start(l.vis[j]);
    if (l.vis[j - 1].level > l.vis[j].level) return logical_end(l.vis[j - 1]);
    return logical_start(l.vis[j]);
  }
  float h = l.hyphen ? l.hyphen->adv : 0;
  const VisCl& last = l.vis.back();
  return (last.level & 1) ? last.x - h : last.x + last.w + h;
}
}  // namespace

std::vector<std::pair<float, float>> Line::spans(size_t first, size_t end) const {
  first = std::max(first, c0);
  end = std::min(end, c1);
  if (first >= end) return {};
  std::vector<std::pair<float, float>> out;
  if (!vis.empty()) {
    std::vector<std::pair<float, float>> raw;
    for (size_t i = first; i < end; ++i) {
      size_t j = i - c0;
      if (j >= vis.size()) break;
      if (vis[j].w > 0) raw.emplace_back(vis[j].x, vis[j].x + vis[j].w);
    }
    std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) {
      return fonts::text::total_order_key(a.first) < fonts::text::total_order_key(b.first);
    });
    for (const auto& s : raw) {
      if (!out.empty() && s.first <= out.back().second + kSlack)
        out.back().second = std::max(out.back().second, s.second);
      else
        out.push_back(s);
    }
    return out;
  }
  size_t j = first - c0;
  if (j >= xs.size()) return {};
  size_t k = end - c0;
  out.emplace_back(xs[j], k < xs.size() ? xs[k] : xs.back());
  return out;
}

std::vector<size_t> ParaLayout::line_offsets(size_t li) const {
  if (li >= lines.size()) return {};
  const Line& l = lines[li];
  std::vector<size_t> out;
  for (size_t i = l.c0; i < l.c1 && i < clusters.size(); ++i) out.push_back(clusters[i].start);
  if (stop_is_own(*this, li)) out.push_back(l.stop);
  return out;
}

std::optional<float> ParaLayout::x_of(size_t li, size_t off) const {
  if (li >= lines.size()) return std::nullopt;
  const Line& l = lines[li];
  if (l.vis.empty()) {
    for (size_t k = l.c0; k < l.c1; ++k) {
      if (k >= clusters.size()) return std::nullopt;
      if (off < clusters[k].end || off <= clusters[k].start) {
        size_t j = k - l.c0;
        if (j >= l.xs.size()) return std::nullopt;
        return l.xs[j];
      }
    }
    if (l.xs.empty()) return std::nullopt;
    return l.xs.back();
  }
  size_t k = l.c0;
  return vis_x(*this, l, off, k);
}

std::vector<std::pair<float, float>> ParaLayout::x_spans(size_t li, size_t from, size_t to) const {
  if (li >= lines.size()) return {};
  const Line& l = lines[li];
  if (!l.vis.empty()) {
    std::optional<size_t> first, last;
    for (size_t k = l.c0; k < l.c1 && k < clusters.size(); ++k)
      if (clusters[k].start < to && clusters[k].end > from) {
        if (!first) first = k;
        last = k;
      }
    if (!first) return {};
    return l.spans(*first, *last + 1);
  }
  auto a = x_of(li, from), b = x_of(li, to);
  if (!a || !b) return {};
  return {{*a, *b}};
}

size_t ParaLayout::off_at_x(size_t li, float x) const {
  if (li >= lines.size()) return text_len;
  const Line& l = lines[li];
  size_t best = l.start;
  float dist = INFINITY;
  auto consider = [&](float cx, size_t off) {
    float d = std::fabs(cx - x);
    if (d < dist) {
      dist = d;
      best = off;
    }
  };
  if (!l.vis.empty()) {
    auto offs = line_offsets(li);
    bool ascending = std::is_sorted(offs.begin(), offs.end());
    size_t k = l.c0;
    for (size_t off : offs) {
      if (!ascending) k = l.c0;
      if (auto cx = vis_x(*this, l, off, k)) consider(*cx, off);
    }
    return best;
  }
  if (l.c1 < l.c0) return l.start;
  bool own = stop_is_own(*this, li);
  for (size_t m = l.c0; m <= l.c1; ++m) {
    size_t j = m - l.c0;
    if (j >= l.xs.size()) break;
    bool at_end = m == l.c1 || m >= clusters.size();
    if (m == l.c1 && !own) break;
    consider(l.xs[j], at_end ? l.stop : clusters[m].start);
  }
  return best;
}

}  // namespace folimo::layout::para
