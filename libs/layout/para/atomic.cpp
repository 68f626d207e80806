#include <algorithm>

#include "layout/para/builder.h"
#include "layout/para/lines.h"

namespace folimo::layout::para {

void Builder::shape_atomic(std::string_view t, size_t start, size_t end,
                           const std::shared_ptr<const doc::ResolvedChar>& r) {
  bool rtl = start < levels.size() && (levels[start] & 1);
  std::vector<uint8_t> piece = bidi_levels(t, rtl);
  if (piece.empty() && rtl) piece.assign(t.size(), 1);
  std::vector<uint8_t> saved = std::exchange(levels, piece);
  size_t first = clusters.size();
  shape_with(t, 0, r, true);
  levels = std::move(saved);
  std::vector<Cluster> subs(clusters.begin() + long(first), clusters.end());
  clusters.resize(first);
  if (subs.empty()) {
    Cluster m;
    m.start = start;
    m.end = end;
    m.kind = ClKind::of(ClKindTag::Marker);
    m.style = style(r, std::nullopt, false);
    m.g0 = m.g1 = uint32_t(glyphs.size());
    clusters.push_back(m);
    return;
  }
  std::vector<uint8_t> lv(subs.size());
  for (size_t i = 0; i < subs.size(); ++i) lv[i] = subs[i].start < piece.size() ? piece[subs[i].start] : (rtl ? 1 : 0);
  std::vector<size_t> order = visual_order(lv);
  float x = 0, total = 0;
  for (size_t v : order) {
    for (uint32_t g = subs[v].g0; g < subs[v].g1; ++g) glyphs[g].dx += x;
    x += subs[v].adv;
  }
  std::vector<ByteRange> ranges;
  for (const Cluster& c : subs) {
    total += c.adv;
    if (c.g1 > c.g0) {
      for (uint32_t g = c.g0; g < c.g1; ++g) ranges.emplace_back(c.start, c.end);
    } else if (!ranges.empty()) {
      size_t from = ranges.back().first;
      for (auto it = ranges.rbegin(); it != ranges.rend() && it->first == from; ++it) it->second = c.end;
    }
  }
  Cluster out;
  out.start = start;
  out.end = end;
  out.adv = total;
  out.kind = ClKind::of(ClKindTag::Text);
  out.style = subs.front().style;
  out.g0 = subs.front().g0;
  out.g1 = subs.back().g1;
  shown.push_back({clusters.size(), std::string(t), std::move(ranges)});
  clusters.push_back(out);
}

size_t Builder::shape_overstruck(const std::vector<std::string>& texts, size_t start, size_t end,
                                 const std::shared_ptr<const doc::ResolvedChar>& r, float min_width, float shift,
                                 uint8_t align) {
  size_t first = clusters.size(), first_shown = shown.size();
  for (const auto& t : texts) shape_atomic(t, start, end, r);
  std::vector<Cluster> pieces(clusters.begin() + long(first), clusters.end());
  clusters.resize(first);
  std::vector<Shown> piece_shown(shown.begin() + long(first_shown), shown.end());
  shown.resize(first_shown);
  float W = std::max(min_width, 0.0f);
  for (const auto& c : pieces)
    if (c.kind.is(ClKindTag::Text)) W = std::max(W, c.adv);
  std::string text;
  std::vector<ByteRange> ranges;
  std::optional<uint32_t> g0, g1, st;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Cluster& c = pieces[i];
    float dx = align == 0 ? 0 : align == 1 ? (W - c.adv) * 0.5f : W - c.adv;
    for (uint32_t g = c.g0; g < c.g1; ++g) {
      glyphs[g].dx += dx;
      glyphs[g].dy += shift;
    }
    if (c.g1 > c.g0) {
      g0 = std::min(g0.value_or(c.g0), c.g0);
      g1 = std::max(g1.value_or(c.g1), c.g1);
    }
    if (!st && c.kind.is(ClKindTag::Text)) st = c.style;
    for (const auto& sh : piece_shown)
      if (sh.cluster == first + i) {
        for (auto [a, b] : sh.ranges) ranges.emplace_back(a + text.size(), b + text.size());
        text += sh.text;
      }
  }
  Cluster out;
  out.start = start;
  out.end = end;
  out.adv = W;
  out.kind = ClKind::of(ClKindTag::Text);
  out.style = st ? *st : style(r, std::nullopt, false);
  out.g0 = g0.value_or(uint32_t(glyphs.size()));
  out.g1 = g1.value_or(uint32_t(glyphs.size()));
  size_t idx = clusters.size();
  if (!text.empty()) shown.push_back({idx, std::move(text), std::move(ranges)});
  clusters.push_back(out);
  return idx;
}

}  // namespace folimo::layout::para
