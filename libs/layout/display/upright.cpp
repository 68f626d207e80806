#include "layout/display/upright.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "base/utf8.h"

namespace folimo::layout::display {

namespace {

// Inclusive ranges of upright characters, ascending.
constexpr std::pair<char32_t, char32_t> kUpright[] = {
    {0x1100, 0x11FF}, {0x2E80, 0x2FFF}, {0x3001, 0x3007}, {0x3012, 0x3013},   {0x3020, 0x302F}, {0x3031, 0x303F},
    {0x3040, 0x30FB}, {0x30FD, 0x30FF}, {0x3100, 0x31EF}, {0x31F0, 0x4DBF},   {0x4E00, 0x9FFF}, {0xA960, 0xA97F},
    {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF01, 0xFF07},   {0xFF0A, 0xFF0C}, {0xFF0E, 0xFF3A},
    {0xFF3C, 0xFF3C}, {0xFF3E, 0xFF5A}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFF},
};

constexpr float kTurn = 270;

bool glyph_upright(const Draw::Glyphs& g, size_t k) {
  auto [a, b] = g.glyph_text[k];
  if (a >= b || b > g.text.size()) return false;
  if (!base::utf8::is_char_boundary(g.text, a) || !base::utf8::is_char_boundary(g.text, b)) return false;
  auto d = base::utf8::decode(g.text, a);
  return d && is_upright(d->cp);
}

// Glyphs [k, j) of a run as a run of their own.
Draw::Glyphs sub_run(const Draw::Glyphs& g, size_t k, size_t j) {
  Draw::Glyphs s{.face = g.face};
  s.link = g.link;
  s.backdrop = g.backdrop;
  s.size = g.size;
  s.alpha = g.alpha;
  s.synth_bold = g.synth_bold;
  s.synth_italic = g.synth_italic;
  s.color = g.color;
  size_t lo = std::numeric_limits<size_t>::max(), hi = 0;
  for (size_t m = k; m < j; ++m) {
    lo = std::min(lo, g.glyph_text[m].first);
    hi = std::max(hi, g.glyph_text[m].second);
  }
  lo = std::min(lo, g.text.size());
  hi = std::clamp(hi, lo, g.text.size());
  s.text = g.text.substr(lo, hi - lo);
  for (size_t m = k; m < j; ++m) {
    s.glyphs.push_back(g.glyphs[m]);
    auto [a, b] = g.glyph_text[m];
    s.glyph_text.push_back({a > lo ? a - lo : 0, b > lo ? b - lo : 0});
  }
  if (g.source) s.source = g.source->slice(k, j);
  return s;
}

void rewrite(Draw&& item, DrawList& out) {
  auto* g = item.as<Draw::Glyphs>();
  size_t n = g->glyphs.size();
  if (n == 0 || g->glyph_text.size() != n) {
    out.push_back(std::move(item));
    return;
  }
  std::vector<bool> up(n);
  bool any = false;
  for (size_t k = 0; k < n; ++k) any |= (up[k] = glyph_upright(*g, k));
  if (!any) {
    out.push_back(std::move(item));
    return;
  }
  for (size_t k = 0; k < n;) {
    if (!up[k]) {
      size_t j = k + 1;
      while (j < n && !up[j]) ++j;
      out.push_back(sub_run(*g, k, j));
      k = j;
      continue;
    }
    Draw::Glyphs s = sub_run(*g, k, k + 1);
    float x = g->glyphs[k].x, y = g->glyphs[k].y, size = g->size;
    float d = size;
    if (k + 1 < n) {
      float next = g->glyphs[k + 1].x - x;
      if (next > 0 && next < 2 * size) d = next;
    }
    std::pair<float, float> centre{x + d / 2, y - 0.38f * size};
    auto first = base::utf8::decode(s.text, 0);
    if (first && (first->cp == 0x3001 || first->cp == 0x3002 || first->cp == 0xFF0C || first->cp == 0xFF0E)) {
      s.glyphs[0].x = x + 0.55f * size;
      s.glyphs[0].y = y - 0.55f * size;
    }
    DrawList one;
    one.push_back(std::move(s));
    out.push_back(Draw::Spun{std::move(one), Spin{kTurn, false, false}, centre});
    ++k;
  }
}

}  // namespace

bool is_upright(char32_t c) {
  auto it = std::upper_bound(std::begin(kUpright), std::end(kUpright), c,
                             [](char32_t v, const auto& r) { return v < r.first; });
  return it != std::begin(kUpright) && c <= std::prev(it)->second;
}

DrawList upright_east_asian(DrawList list) {
  DrawList out;
  out.reserve(list.size());
  for (Draw& d : list) {
    if (d.is<Draw::Glyphs>())
      rewrite(std::move(d), out);
    else
      out.push_back(std::move(d));
  }
  return out;
}

}  // namespace folimo::layout::display
