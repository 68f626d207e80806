#include "layout/para/lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/shape.h"
#include "fonts/text.h"

namespace folimo::layout::para {

using doc::Align;
using doc::LineRule;
using doc::TabAlign;

std::tuple<uint32_t, uint32_t, float> hyphen_glyph(const std::vector<StyleRun>& styles, uint32_t style,
                                                   HyphenCache& cache) {
  for (const auto& e : cache)
    if (std::get<0>(e) == style) return e;
  std::tuple<uint32_t, uint32_t, float> out{style, 0, 0.0f};
  if (style < styles.size()) {
    const StyleRun& st = styles[style];
    auto g = fonts::shape(*st.face, "-", {}, fonts::identity_hook);
    if (!g.empty()) {
      float scale = st.rc ? st.rc->scale : 100.0f;
      float k = st.size / float(std::max(st.face->units_per_em, 1.0)) * scale / 100.0f;
      out = {style, g[0].glyph_id, float(g[0].x_advance) * k};
    }
  }
  cache.push_back(out);
  return out;
}

namespace {

bool total_less(float a, float b) { return fonts::text::total_order_key(a) < fonts::text::total_order_key(b); }

struct Stop {
  float pos;
  TabAlign align;
  doc::TabLeader leader;
};

struct Span {
  float a, b;
};

// The answer for one row: its free spans, or a y to move down to.
struct RowAnswer {
  std::vector<Span> spans;
  std::optional<float> move_to;
};

struct Pending {
  size_t idx;  // cluster index
  float start;
  float stop;
  TabAlign align;
};

enum class FillOutcome { Done, Retry };

struct Breaker {
  ParaLayout& pl;
  const ParaEnv& env;
  uint32_t def;
  const doc::Level* level;
  const doc::ResolvedPara& rp;

  float W = 0, R = 0, D = kDefaultTab, Z = kDefaultHyphenZone, H0 = 14;
  bool compress = false;
  std::vector<Exclusion> excl;
  HyphenCache hcache;
  uint32_t hyphen_limit = 0;
  std::vector<Line> lines;
  std::optional<float> drop_x1;

  Breaker(ParaLayout& p, const ParaEnv& e, uint32_t d, const doc::Level* l)
      : pl(p), env(e), def(d), level(l), rp(p.rp) {}

  bool valid(uint32_t s) const { return s < pl.styles.size(); }

  float left_edge() const {
    if (pl.drop_cap && lines.size() < std::get<1>(*pl.drop_cap))
      return std::get<2>(*pl.drop_cap) + std::max(rp.indentLeft, rp.indentLeft + rp.indentFirst);
    return lines.empty() ? rp.indentLeft + rp.indentFirst : rp.indentLeft;
  }

  bool grid_on() const {
    return rp.snapToGrid && env.grid.line_grid && std::isfinite(env.grid.line_pitch) && env.grid.line_pitch > 0;
  }
  float g(float v) const {
    if (!std::isfinite(v)) return v;
    float p = env.grid.line_pitch;
    float n = std::clamp(std::ceil(v / p - 0.001f), 1.0f, 10000.0f);
    return std::min(n * p, 1000000.0f);
  }

  void setup() {
    W = std::max(env.avail_width, kMinWidth);
    if (!std::isfinite(W)) W = kMinWidth;
    R = std::max(W - rp.indentRight, 1.0f);
    const doc::Settings* st = env.doc ? &env.doc->settings : nullptr;
    if (st) {
      if (st->defaultTab > 1.0f) D = st->defaultTab;
      float z = st->hyphenationZone;
      Z = (std::isfinite(z) && z >= 0) ? std::min(z, 1584.0f) : kDefaultHyphenZone;
      hyphen_limit = st->consecutiveHyphenLimit;
      compress = rp.align == Align::justify && st->compatMode > 14;
    }
    if (valid(def)) {
      const StyleRun& s = pl.styles[def];
      float f = rp.lineSpacing.rule == LineRule::multiple ? rp.lineSpacing.value : 1.0f;
      H0 = std::max((s.ascent + s.descent) * f, 1.0f);
      if (!std::isfinite(H0)) H0 = 14;
    }
    excl = env.exclusions;
    if (rp.bidi) {
      for (auto& e : excl) {
        float l = W - e.right, r = W - e.left;
        if (e.side == doc::WrapText::left)
          e.side = doc::WrapText::right;
        else if (e.side == doc::WrapText::right)
          e.side = doc::WrapText::left;
        if (e.contour) {
          float width = e.right - e.left;
          std::vector<contour::Point> pts;
          for (auto [x, y] : e.contour->points) pts.emplace_back(width - x, y);
          e.contour = std::make_shared<const contour::Contour>(contour::Contour::with_id(
              std::move(pts), e.contour->through, e.contour->dist, e.contour->dist_top, e.contour->dist_bottom));
        }
        e.left = l;
        e.right = r;
      }
    }
  }

  RowAnswer row_spans(float y, float L, float Rr) const {
    std::vector<const Exclusion*> over;
    for (const auto& e : excl)
      if (y < e.bottom && e.top < y + H0 && e.right > L && e.left < Rr) over.push_back(&e);
    if (over.empty()) return {{{L, Rr}}, std::nullopt};
    std::optional<float> tb;
    for (const auto* e : over)
      if (e->top_bottom) tb = tb ? std::max(*tb, e->bottom) : e->bottom;
    if (tb) return {{}, tb};
    struct Blocked {
      float x0, x1, bottom;
    };
    std::vector<Blocked> blocked;
    for (const auto* e : over) {
      std::vector<Blocked> mine;
      if (!e->contour) {
        mine.push_back({e->left, e->right, e->bottom});
      } else {
        for (auto [a, b] : e->contour->occupied(y - e->top, y + H0 - e->top))
          mine.push_back({a + e->left, b + e->left, e->bottom});
      }
      if (e->side != doc::WrapText::bothSides && !mine.empty()) {
        float minL = mine[0].x0, maxR = mine[0].x1;
        for (const auto& m : mine) {
          minL = std::min(minL, m.x0);
          maxR = std::max(maxR, m.x1);
        }
        bool to_right = e->side == doc::WrapText::left || (e->side == doc::WrapText::largest && Rr - maxR <= minL - L);
        if (to_right)
          mine = {{minL, std::max(Rr, maxR), e->bottom}};
        else
          mine = {{std::min(L, minL), maxR, e->bottom}};
      }
      blocked.insert(blocked.end(), mine.begin(), mine.end());
    }
    std::erase_if(blocked, [&](const Blocked& b) { return !(b.x1 > L && b.x0 < Rr); });
    if (blocked.empty()) return {{{L, Rr}}, std::nullopt};
    std::vector<Span> free{{L, Rr}};
    for (const auto& b : blocked) {
      std::vector<Span> next;
      for (const auto& s : free) {
        if (b.x1 > s.a && b.x0 < s.b) {
          next.push_back({s.a, std::min(b.x0, s.b)});
          next.push_back({std::max(b.x1, s.a), s.b});
        } else {
          next.push_back(s);
        }
      }
      free = std::move(next);
    }
    std::erase_if(free, [](const Span& s) { return s.b - s.a < kMinSpan; });
    if (free.empty()) {
      float m = blocked[0].bottom;
      for (const auto& b : blocked) m = std::min(m, b.bottom);
      return {{}, m};
    }
    return {free, std::nullopt};
  }

  Stop next_stop(float pen) const {
    std::optional<Stop> best;
    for (const auto& t : rp.tabs)
      if (t.pos > pen + kSlack && (!best || total_less(t.pos, best->pos))) best = Stop{t.pos, t.align, t.leader};
    if (rp.indentFirst < 0 && pen + kSlack < rp.indentLeft && (!best || best->pos > rp.indentLeft))
      best = Stop{rp.indentLeft, TabAlign::left, doc::TabLeader::none};
    if (best) return *best;
    float s = pen >= -kSlack ? (std::floor((pen + kSlack) / D) + 1) * D : std::ceil((pen - kSlack) / D) * D;
    return {std::min(s, 1000000.0f), TabAlign::left, doc::TabLeader::none};
  }

  bool hyph_point(size_t i) const {
    return std::binary_search(pl.hyph_after.begin(), pl.hyph_after.end(), uint32_t(i));
  }

  bool hyphen_allowed_here() const {
    if (hyphen_limit == 0) return true;
    uint32_t run = 0;
    for (auto it = lines.rbegin(); it != lines.rend() && it->hyphen; ++it) ++run;
    return run < hyphen_limit;
  }

  std::optional<doc::math::MathJc> display_of(size_t i) const {
    for (const auto& [c, jc] : pl.displays)
      if (c == i) return jc;
    return std::nullopt;
  }

  struct Filled {
    size_t c1 = 0;
    LineEnd end = LineEnd::Para;
    std::vector<float> xs;
    std::vector<std::pair<size_t, doc::TabLeader>> leaders;
  };

  // Resolves the pending tab against the text after it.
  void resolve_tab(std::optional<Pending>& pend, std::vector<float>& xs, float& pen, size_t c0) {
    if (!pend) return;
    Cluster& tab = pl.clusters[pend->idx];
    float T = pen - pend->start - tab.adv;
    float w = 0;
    if (pend->align == TabAlign::right) {
      w = std::max(0.0f, pend->stop - pend->start - T);
    } else if (pend->align == TabAlign::center) {
      w = std::max(0.0f, pend->stop - pend->start - T / 2);
    } else {
      float td = 0;
      bool dot = false;
      for (size_t k = pend->idx + 1; k < c0 + xs.size(); ++k) {
        if (pl.clusters[k].dot) {
          dot = true;
          break;
        }
        td += pl.clusters[k].adv;
      }
      w = std::max(0.0f, pend->stop - pend->start - (dot ? td : T));
    }
    if (std::fabs(w - tab.adv) > 0.001f) {
      float d = w - tab.adv;
      tab.adv = w;
      for (size_t k = pend->idx - c0 + 1; k < xs.size(); ++k) xs[k] += d;
      pen += d;
    }
  }

  FillOutcome fill(size_t c0, float left, float right, bool narrowed, int retries, Filled& out) {
    const size_t n = pl.clusters.size();
    float pen = left;
    if (lines.empty() && c0 == 0 && pl.label) {
      Label& lb = *pl.label;
      lb.x = pen;
      if (level && level->align == Align::right) lb.x -= lb.width;
      if (level && level->align == Align::center) lb.x -= lb.width / 2;
      pen = lb.x + lb.width;
      if (level) {
        if (level->suffix == doc::LevelSuffix::space) {
          pen += valid(lb.style) ? 0.25f * pl.styles[lb.style].size : 3.0f;
        } else if (level->suffix == doc::LevelSuffix::tab) {
          float stop = next_stop(pen).pos;
          if (level->tab && std::isfinite(*level->tab) && *level->tab > pen + kSlack)
            stop = std::min(stop, *level->tab);
          pen = std::max(pen, stop);
        }
      }
    }
    std::vector<float>& xs = out.xs;
    xs.clear();
    out.leaders.clear();
    std::optional<Pending> pend;
    std::optional<size_t> last_break, last_plain, last_long;
    bool last_is_hyph = false;
    float pen_after_plain = 0;
    bool had_tab = false;
    float spaces = 0;
    bool has_solid = false;  // a cluster other than a marker
    size_t i = c0;
    auto tol = [&] { return compress && !had_tab ? 0.2f * spaces : 0.0f; };
    auto finish_at = [&](size_t c1, LineEnd e) {
      out.c1 = c1;
      out.end = e;
    };
    for (; i < n; ++i) {
      Cluster& cl = pl.clusters[i];
      ClKindTag k = cl.kind.tag;
      if (k == ClKindTag::Tab) {
        resolve_tab(pend, xs, pen, c0);
        pend.reset();
        Stop s = next_stop(pen);
        xs.push_back(pen);
        if (s.pos > right + kSlack && i != c0 && s.align == TabAlign::left) {
          cl.adv = 0;
          pen = std::max(pen, right);
        } else if (s.align == TabAlign::left || s.align == TabAlign::bar || s.align == TabAlign::clear) {
          cl.adv = std::max(0.0f, s.pos - pen);
          pen += cl.adv;
        } else {
          cl.adv = 0;
          pend = Pending{i, pen, s.pos, s.align};
        }
        if (s.leader != doc::TabLeader::none) out.leaders.emplace_back(i, s.leader);
        last_break = i;
        last_is_hyph = false;
        had_tab = true;
        has_solid = true;
        continue;
      }
      if (k == ClKindTag::LineBreak || k == ClKindTag::PageBreak || k == ClKindTag::ColumnBreak) {
        resolve_tab(pend, xs, pen, c0);
        pend.reset();
        xs.push_back(pen);
        pen += cl.adv;
        finish_at(i + 1, k == ClKindTag::LineBreak   ? LineEnd::LineBreak
                         : k == ClKindTag::PageBreak ? LineEnd::PageBreak
                                                     : LineEnd::ColumnBreak);
        return FillOutcome::Done;
      }
      if (display_of(i)) {
        bool solid_before = false;
        for (size_t j = c0; j < i; ++j) solid_before |= !pl.clusters[j].kind.is(ClKindTag::Marker);
        if (solid_before) {
          resolve_tab(pend, xs, pen, c0);
          finish_at(i, LineEnd::Wrap);
          return FillOutcome::Done;
        }
        xs.push_back(pen);
        pen += cl.adv;
        size_t j = i + 1;
        while (j < n && pl.clusters[j].kind.is(ClKindTag::Marker)) {
          xs.push_back(pen);
          pen += pl.clusters[j].adv;
          ++j;
        }
        finish_at(j, j >= n ? LineEnd::Para : LineEnd::Wrap);
        return FillOutcome::Done;
      }
      bool fits = true;
      if (pen + cl.adv > right + tol() + kSlack && k != ClKindTag::Space && k != ClKindTag::Marker && has_solid) {
        fits = false;
        if (pend) {
          float tw = pl.clusters[pend->idx].adv;
          if ((pend->align == TabAlign::right || pend->align == TabAlign::decimal) && tw >= cl.adv) fits = true;
          if (pend->align == TabAlign::center && tw >= cl.adv / 2 && pen + cl.adv / 2 <= right + kSlack) fits = true;
        }
      }
      if (fits) {
        xs.push_back(pen);
        pen += cl.adv;
        if (k == ClKindTag::Space) spaces += cl.adv;
        if (k != ClKindTag::Marker) has_solid = true;
        if (pend) resolve_tab(pend, xs, pen, c0);
        if (cl.long_break) last_long = i;
        if (cl.break_after) {
          if (hyph_point(i)) {
            float ha = std::get<2>(hyphen_glyph(pl.styles, cl.style, hcache));
            if (hyphen_allowed_here() && pen + ha <= right + tol() + kSlack) {
              last_break = i;
              last_is_hyph = true;
            }
          } else {
            last_break = i;
            last_is_hyph = false;
            last_plain = i;
            pen_after_plain = pen;
          }
        }
        continue;
      }
      // The cluster does not fit.
      if (last_break && last_is_hyph && last_plain && right - pen_after_plain <= Z) last_break = last_plain;
      if (last_break && *last_break >= c0) {
        cut(out, c0, *last_break + 1, pend);
        finish_at(*last_break + 1, LineEnd::Wrap);
        return FillOutcome::Done;
      }
      float wd = 0;
      for (size_t j = c0; j < n; ++j) {
        const Cluster& c = pl.clusters[j];
        if (!c.kind.is(ClKindTag::Space)) wd += c.adv;
        if (c.break_after && !hyph_point(j)) break;
      }
      if (narrowed && retries < kMaxRetries && wd <= (R - left_edge()) + kSlack) return FillOutcome::Retry;
      // A word longer than the line breaks after a slash before anywhere.
      size_t at = last_long && *last_long >= c0 ? *last_long + 1 : i;
      cut(out, c0, at, pend);
      finish_at(at, LineEnd::Wrap);
      return FillOutcome::Done;
    }
    resolve_tab(pend, xs, pen, c0);
    finish_at(n, LineEnd::Para);
    return FillOutcome::Done;
  }

  // Cuts the line back to end before cluster c1, resolving a pending tab.
  void cut(Filled& out, size_t c0, size_t c1, std::optional<Pending>& pend) {
    out.xs.resize(c1 - c0);
    std::erase_if(out.leaders, [&](const auto& l) { return l.first >= c1; });
    if (pend && pend->idx < c1) {
      float pen = out.xs.empty() ? 0 : out.xs.back() + pl.clusters[c1 - 1].adv;
      resolve_tab(pend, out.xs, pen, c0);
    }
    pend.reset();
  }

  // Height and baseline offset of a line.
  std::pair<float, float> metrics(const Line& ln, bool first) const {
    float asc0 = 0, desc = 0, O = 0;
    bool any = false;
    size_t dc = pl.drop_cap ? std::get<0>(*pl.drop_cap) : 0;
    for (size_t i = ln.c0; i < ln.c1; ++i) {
      const Cluster& c = pl.clusters[i];
      ClKindTag k = c.kind.tag;
      if (k == ClKindTag::Space || k == ClKindTag::Tab || k == ClKindTag::Marker || i < dc || !valid(c.style)) continue;
      const StyleRun& s = pl.styles[c.style];
      float a, d;
      if (k == ClKindTag::Object && c.obj_h > 0) {
        bool math =
            std::any_of(pl.maths.begin(), pl.maths.end(), [&](const auto& m) { return m.first == c.kind.object; });
        if (math) {
          a = c.obj_h;
          d = c.obj_d;
        } else {
          a = s.ascent;
          d = s.descent;
          O = std::max(O, c.obj_h);
        }
      } else {
        a = std::max(s.ascent + std::max(s.shift, 0.0f), c.obj_h + s.shift);
        d = s.descent + std::max(-s.shift, 0.0f);
      }
      asc0 = any ? std::max(asc0, a) : a;
      desc = any ? std::max(desc, d) : d;
      any = true;
    }
    if (!any || (asc0 == 0 && desc == 0)) {
      asc0 = valid(def) ? pl.styles[def].ascent : 10.0f;
      desc = valid(def) ? pl.styles[def].descent : 3.0f;
    }
    float asc = asc0, extra = 0;
    const auto& ls = rp.lineSpacing;
    if (first && pl.label) {
      if (ls.rule == LineRule::exactly) {
        for (const auto& r : pl.label->runs)
          if (valid(r.style)) {
            asc = std::max(asc, pl.styles[r.style].ascent);
            desc = std::max(desc, pl.styles[r.style].descent);
          }
      } else {
        extra = std::max(pl.label->ascent - asc0, 0.0f);
        asc = std::max(asc0, pl.label->ascent);
      }
    }
    bool grid = grid_on();
    float h = 0, base = 0;
    switch (ls.rule) {
      case LineRule::multiple: {
        float f = ls.value;
        if (!grid) {
          h = (asc0 + desc) * f + extra;
          if (O > asc0) h = std::max(h, O + desc);
          base = std::max(asc * std::min(f, 1.0f), std::min(O, h - desc));
        } else {
          h = std::max(g(asc + desc) * f, O > asc ? g(O + desc) : 0.0f);
          float top = std::max(asc, O);
          base = top + std::max(0.0f, (h - top - desc) * 0.5f);
        }
        break;
      }
      case LineRule::atLeast: {
        float v = ls.value;
        if (!grid) {
          h = std::max({asc + desc, O > asc0 ? O + desc : 0.0f, v});
          base = h - desc;
        } else {
          h = std::max(g(std::max(asc + desc, O > asc ? O + desc : 0.0f)), v);
          float top = std::max(asc, O);
          base = top + std::max(0.0f, (h - top - desc) * 0.5f);
        }
        break;
      }
      case LineRule::exactly:
        h = ls.value;
        base = h - desc;
        break;
    }
    return {h, base};
  }

  bool trailing_kind(ClKindTag k) const {
    return k == ClKindTag::Space || k == ClKindTag::LineBreak || k == ClKindTag::PageBreak ||
           k == ClKindTag::ColumnBreak || k == ClKindTag::Marker;
  }

  void align_line(Line& ln) {
    size_t cnt = ln.c1 - ln.c0;
    float E = ln.xs.back();
    for (size_t k = cnt; k-- > 0;) {
      if (!trailing_kind(pl.clusters[ln.c0 + k].kind.tag)) break;
      E = ln.xs[k];
    }
    float F = ln.right - E;
    size_t after = 0;  // first line-relative index after the last tab
    bool has_tab = false;
    for (size_t k = 0; k < cnt; ++k)
      if (pl.clusters[ln.c0 + k].kind.is(ClKindTag::Tab)) {
        after = k + 1;
        has_tab = true;
      }
    std::optional<doc::math::MathJc> disp;
    for (size_t k = 0; k < cnt && !disp; ++k) disp = display_of(ln.c0 + k);
    float shift = 0;
    if (disp) {
      if (*disp == doc::math::MathJc::right) shift = F;
      if (*disp == doc::math::MathJc::center || *disp == doc::math::MathJc::centerGroup) shift = F / 2;
    } else if (rp.align == Align::center) {
      shift = F / 2;
    } else if (rp.align == Align::right) {
      shift = F;
    }
    if (F > 0 && shift > 0) {
      for (size_t k = after; k < ln.xs.size(); ++k) ln.xs[k] += shift;
      if (lines.empty() && !has_tab && pl.label) pl.label->x += shift;
    }
    if (!disp && F > 0 && ((rp.align == Align::justify && ln.end == LineEnd::Wrap) || rp.align == Align::distribute)) {
      if (rp.align == Align::justify) {
        size_t pts = 0;
        for (size_t k = after; k < cnt; ++k)
          if (pl.clusters[ln.c0 + k].kind.is(ClKindTag::Space) && ln.xs[k] < E - kSlack) ++pts;
        if (pts > 0) {
          float each = F / float(pts), got = 0;
          for (size_t k = after; k < cnt; ++k) {
            ln.xs[k] += got;
            if (pl.clusters[ln.c0 + k].kind.is(ClKindTag::Space) && ln.xs[k] - got < E - kSlack) got += each;
          }
          ln.xs.back() += F;
        }
      } else {
        size_t m = cnt - after;
        float gaps = float(std::max<size_t>(m > 0 ? m - 1 : 0, 1));
        if (m > 0) {
          for (size_t k = after; k < cnt; ++k) ln.xs[k] += std::min(float(k - after), gaps) * F / gaps;
          ln.xs.back() += std::min(float(m), gaps) * F / gaps;
        }
      }
    }
    if (compress && !has_tab && F < 0) {
      float S = 0;
      for (size_t k = 0; k < cnt; ++k)
        if (pl.clusters[ln.c0 + k].kind.is(ClKindTag::Space) && ln.xs[k] < E - kSlack) S += pl.clusters[ln.c0 + k].adv;
      if (S > 0) {
        float f = std::min(0.2f, -F / S), total = 0;
        for (size_t k = 0; k < cnt; ++k) {
          Cluster& c = pl.clusters[ln.c0 + k];
          ln.xs[k] -= total;
          if (c.kind.is(ClKindTag::Space) && ln.xs[k] + total < E - kSlack) {
            float s = c.adv * f;
            c.adv -= s;
            total += s;
          }
        }
        ln.xs.back() -= total;
      }
    }
  }

  void reorder(Line& ln) {
    size_t cnt = ln.c1 - ln.c0;
    uint8_t base = rp.bidi ? 1 : 0;
    std::vector<uint8_t> lv(cnt);
    for (size_t k = 0; k < cnt; ++k) {
      size_t s = pl.clusters[ln.c0 + k].start;
      lv[k] = s < pl.bidi_levels.size() ? pl.bidi_levels[s] : base;
    }
    bool trailing = true;
    for (size_t k = cnt; k-- > 0;) {
      ClKindTag t = pl.clusters[ln.c0 + k].kind.tag;
      if (t == ClKindTag::Tab || t == ClKindTag::LineBreak) {
        lv[k] = base;
        trailing = true;
      } else if (t == ClKindTag::Space || t == ClKindTag::PageBreak || t == ClKindTag::ColumnBreak ||
                 t == ClKindTag::Marker) {
        if (trailing) lv[k] = base;
      } else {
        trailing = false;
      }
    }
    if (!rp.bidi && std::all_of(lv.begin(), lv.end(), [](uint8_t l) { return l == 0; })) return;
    std::vector<size_t> order = visual_order(lv);
    float hy = ln.hyphen ? ln.hyphen->adv : 0;
    std::vector<float> w(cnt);
    float total = 0;
    for (size_t k = 0; k < cnt; ++k) {
      w[k] = ln.xs[k + 1] - ln.xs[k];
      if (k + 1 == cnt) w[k] -= hy;
      total += w[k];
    }
    float x0 = rp.bidi ? W - ln.xs[0] - total : ln.xs[0];
    ln.vis.assign(cnt, {});
    float placed = 0;
    for (size_t v = 0; v < cnt; ++v) {
      size_t k = order[v];
      ln.vis[k] = {x0 + placed, w[k], lv[k]};
      placed += w[k];
    }
    std::vector<float> xs(cnt + 1);
    for (size_t k = 0; k < cnt; ++k) xs[k] = ln.vis[k].x;
    const VisCl& last = ln.vis[cnt - 1];
    xs[cnt] = (last.level & 1) ? last.x - hy : last.x + last.w + hy;
    ln.xs = std::move(xs);
  }

  void close_row(size_t row_start, float& y) {
    if (row_start >= lines.size()) return;
    float h = 0;
    for (size_t i = row_start; i < lines.size(); ++i) h = std::max(h, lines[i].height);
    for (size_t i = row_start; i < lines.size(); ++i) {
      lines[i].baseline += h - lines[i].height;
      lines[i].height = h;
    }
    y += h;
  }

  void run() {
    setup();
    const size_t n = pl.clusters.size();
    float y = 0;
    size_t ci = 0;
    std::vector<Span> spans;
    size_t span_i = 0;
    bool row_narrowed = false;
    size_t row_start = 0;
    bool row_open = false;
    int retries = 0;
    bool want_next_span = false;  // a line continues in the row's next span
    std::optional<float> search_from;

    while (true) {
      if (!lines.empty() && ci >= n) break;
      if (lines.size() >= kMaxLines && ci < n) break;
      float L = left_edge();
      float left, right;
      bool beside = false;
      if (want_next_span && span_i + 1 < spans.size()) {
        ++span_i;
        left = spans[span_i].a;
        right = spans[span_i].b;
        beside = lines.size() > row_start;
        row_narrowed = true;
      } else {
        if (row_open) close_row(row_start, y);
        if (search_from) {
          y = std::max(y, *search_from);
          search_from.reset();
        }
        row_start = lines.size();
        row_open = true;
        spans.clear();
        span_i = 0;
        RowAnswer ans = row_spans(y, L, R);
        for (int t = 0; t < kMaxRowSearch && ans.spans.empty() && ans.move_to && *ans.move_to > y; ++t) {
          y = *ans.move_to;
          ans = row_spans(y, L, R);
        }
        if (ans.spans.empty()) {
          left = L;
          right = std::max(R, L + kMinWidth);
          row_narrowed = false;
        } else {
          spans = ans.spans;
          left = spans[0].a;
          right = std::max(spans[0].b, spans[0].a + kMinWidth);
          row_narrowed = spans.size() > 1 || spans[0].a > L + kSlack || spans[0].b < R - kSlack;
        }
      }
      want_next_span = false;

      Filled f;
      if (fill(ci, left, right, row_narrowed, retries, f) == FillOutcome::Retry) {
        ++retries;
        if (span_i + 1 < spans.size()) {
          want_next_span = true;
        } else if (lines.size() == row_start) {
          float m = y + H0;
          bool any = false;
          for (const auto& e : excl)
            if (y < e.bottom && e.top < y + H0 && e.right > L && e.left < R) {
              m = any ? std::min(m, e.bottom) : e.bottom;
              any = true;
            }
          row_open = false;
          search_from = m;
        }
        continue;
      }
      retries = 0;
      if (f.c1 <= ci && ci < n) {  // progress: take one cluster anyway
        f.c1 = ci + 1;
        f.xs.assign(1, left);
        f.end = f.c1 >= n ? LineEnd::Para : LineEnd::Wrap;
      }
      Line ln;
      ln.c0 = ci;
      ln.c1 = f.c1;
      ln.end = f.end;
      ln.leaders = std::move(f.leaders);
      ln.xs = std::move(f.xs);
      ln.left = left;
      ln.right = right;
      ln.beside = beside;
      ln.rtl = rp.bidi;
      size_t cnt = ln.c1 - ln.c0;
      while (ln.xs.size() < cnt) {
        size_t k = ln.xs.size();
        ln.xs.push_back(k == 0 ? left : ln.xs[k - 1] + pl.clusters[ln.c0 + k - 1].adv);
      }
      ln.xs.resize(cnt);
      if (ln.end == LineEnd::Wrap && cnt > 0 && hyph_point(ln.c1 - 1)) {
        auto [s, gid, adv] = hyphen_glyph(pl.styles, pl.clusters[ln.c1 - 1].style, hcache);
        ln.hyphen = HyphenMark{s, gid, adv};
      }
      float endx = cnt == 0 ? left : ln.xs.back() + pl.clusters[ln.c1 - 1].adv + (ln.hyphen ? ln.hyphen->adv : 0.0f);
      ln.xs.push_back(endx);
      ln.start = cnt ? pl.clusters[ln.c0].start : pl.text_len;
      ln.stop = cnt ? pl.clusters[ln.c1 - 1].end : pl.text_len;
      auto [h, b] = metrics(ln, lines.empty());
      ln.top = y;
      ln.height = h;
      ln.baseline = y + b;
      align_line(ln);
      if (cnt > 0 && !drop_x1) drop_x1 = ln.xs[0];
      if (rp.bidi) {
        float l = W - ln.right, r = W - ln.left;
        ln.left = l;
        ln.right = r;
      }
      if (cnt > 0 && (rp.bidi || !pl.bidi_levels.empty())) reorder(ln);
      if (cnt == 0 && rp.bidi)
        for (float& x : ln.xs) x = W - x;
      ci = ln.c1;
      LineEnd end = ln.end;
      lines.push_back(std::move(ln));
      if (end == LineEnd::Wrap && ci < n && span_i + 1 < spans.size()) want_next_span = true;
    }
    if (row_open) close_row(row_start, y);

    if (!lines.empty() && (lines.back().end == LineEnd::LineBreak || lines.back().end == LineEnd::PageBreak ||
                           lines.back().end == LineEnd::ColumnBreak)) {
      Line ln;
      float asc = valid(def) ? pl.styles[def].ascent : 10.0f, desc = valid(def) ? pl.styles[def].descent : 3.0f;
      const auto& ls = rp.lineSpacing;
      bool grid = grid_on();
      float h = 0, b = 0;
      if (ls.rule == LineRule::multiple) {
        h = (grid ? g(asc + desc) : asc + desc) * ls.value;
        b = grid ? h - desc : asc * std::min(ls.value, 1.0f);
      } else if (ls.rule == LineRule::atLeast) {
        h = std::max(grid ? g(asc + desc) : asc + desc, ls.value);
        b = h - desc;
      } else {
        h = ls.value;
        b = h - desc;
      }
      ln.top = y;
      ln.height = h;
      ln.baseline = y + b;
      ln.end = LineEnd::Para;
      ln.c0 = ln.c1 = n;
      ln.start = ln.stop = pl.text_len;
      ln.rtl = rp.bidi;
      if (rp.bidi) {
        ln.left = W - R;
        ln.right = W - rp.indentLeft;
        ln.xs = {W - rp.indentLeft};
      } else {
        ln.left = rp.indentLeft;
        ln.right = R;
        ln.xs = {rp.indentLeft};
      }
      y += h;
      lines.push_back(std::move(ln));
    }

    if (pl.drop_cap && !lines.empty()) {
      auto [count, nl, dcw] = *pl.drop_cap;
      const Line& l1 = lines[0];
      float dy = lines.size() < nl ? float(nl - 1) * l1.height : lines[nl - 1].baseline - l1.baseline;
      float base = std::max(rp.indentLeft, rp.indentLeft + rp.indentFirst);
      float dx = std::min(dcw, drop_x1.value_or(0) - base);
      if (std::isnan(dx)) dx = dcw;
      if (rp.bidi) dx = pl.drop_cap_w - dx;
      if (lines.size() < nl) y = std::max(y, float(nl) * l1.height + l1.top);
      for (size_t c = 0; c < count && c < pl.clusters.size(); ++c) {
        const Cluster& cl = pl.clusters[c];
        for (uint32_t gi = cl.g0; gi < cl.g1 && gi < pl.glyphs.size(); ++gi) {
          pl.glyphs[gi].dx -= dx;
          pl.glyphs[gi].dy -= dy;
        }
      }
    }
    if (rp.bidi && pl.label) pl.label->x = W - pl.label->x - pl.label->width;
    pl.height = y;
    pl.lines = std::move(lines);
  }
};

}  // namespace

void break_lines(ParaLayout& pl, const ParaEnv& env, uint32_t default_style, const doc::Level* level) {
  Breaker b(pl, env, default_style, level);
  b.run();
}

}  // namespace folimo::layout::para
