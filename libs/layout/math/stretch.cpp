// Stretchy glyphs (size variants and assemblies), delimiters, scripts,
// limits and stacked rows.

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "layout/math/ctx.h"

namespace folimo::layout::math {

using fonts::math::glyph_bounds;

std::optional<Bx> Ctx::stretch(const fonts::math::Construction& con, bool vertical, float overlap, float target,
                               float sz) const {
  float scale = sz / upem;
  float T = target / scale;
  for (const auto& [id, adv] : con.variants)
    if (adv >= T - 1) return glyph_id(face, id, color, sz);
  if (con.parts.empty()) {
    if (con.variants.empty()) return std::nullopt;
    return glyph_id(face, con.variants.back().first, color, sz);
  }
  float g = 0, h = 0;
  size_t a = 0, b = 0;
  for (const auto& p : con.parts) {
    if (p.extender) {
      h += p.full_advance;
      ++b;
    } else {
      g += p.full_advance;
      ++a;
    }
  }
  size_t k = 0;
  if (b > 0)
    while (k < 100) {
      size_t t = a + k * b;
      float joins = float(t > 0 ? t - 1 : 0);
      if (g + float(k) * h - joins * overlap >= T) break;
      ++k;
    }
  auto seq = fonts::math::expand_assembly(con.parts, k);
  if (seq.empty()) return std::nullopt;
  size_t n = seq.size();
  float total = 0;
  for (const auto& p : seq) total += p.full_advance;
  float slack = n == 1 ? 0 : std::max(total - overlap * float(n - 1) - T, 0.0f) / float(n - 1);
  Bx box;
  MItem::Glyphs run{face, sz, color, false, false, {}, {}};
  float pen = 0, widest = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& p = seq[i];
    auto ink = glyph_bounds(face, p.glyph);
    if (vertical) {
      float ymin = ink ? (*ink)[1] : 0;
      run.glyphs.push_back({p.glyph, 0, (pen - ymin) * scale});
      widest = std::max(widest, float(face->advance(p.glyph)) * scale);
    } else {
      run.glyphs.push_back({p.glyph, pen * scale, 0});
      if (ink) {
        box.ascent = std::max(box.ascent, (*ink)[3] * scale);
        box.descent = std::max(box.descent, -(*ink)[1] * scale);
      }
    }
    if (i + 1 < n) {
      float o = std::min(overlap + slack, std::max(overlap, std::min(p.end_connector, seq[i + 1].start_connector)));
      pen += p.full_advance - o;
    } else {
      pen += p.full_advance;
    }
  }
  if (vertical) {
    box.width = widest;
    box.ascent = pen * scale;
    box.descent = 0;
  } else {
    box.width = pen * scale;
  }
  box.items.push_back(MItem{std::move(run)});
  return box;
}

std::optional<Bx> Ctx::stretch_h(uint32_t glyph, float target, float sz) const {
  if (!math) return std::nullopt;
  auto it = math->horiz.find(glyph);
  if (it == math->horiz.end()) return std::nullopt;
  return stretch(*it->second, false, math->min_connector_overlap, target, sz);
}

Bx Ctx::delimiter(char32_t ch, Style s, bool grow, bool match, float height, float depth) const {
  float sz = size_of(s);
  float axis = c(C::axisHeight, s, 0.25f);
  std::string one;
  base::utf8::append(one, ch);
  Bx B = glyphs(face, one, sz, 0, color, false, false);
  B.glyph.reset();
  if (!grow) return B;
  float target = match ? height + depth : 2 * std::max(height - axis, depth + axis);
  if (B.ascent + B.descent >= target - 0.02f * sz) return B;
  uint32_t g = face->glyph_for(ch);
  if (g == 0 || !math) return B;
  auto it = math->vert.find(g);
  if (it == math->vert.end()) return B;
  auto S = stretch(*it->second, true, math->min_connector_overlap, target, sz);
  if (!S) return B;
  float centre = match ? (height - depth) / 2 : axis;
  Bx out;
  out.width = S->width;
  float dy = centre - (S->ascent - S->descent) / 2;
  out.put(std::move(*S), 0, dy);
  return out;
}

Bx Ctx::attach(Bx base, std::optional<Bx> sub, std::optional<Bx> sup, Style s, bool one_glyph) const {
  Bx out;
  float bw = base.width, bi = base.italic, ba = base.ascent, bd = base.descent;
  out.left = base.left;
  out.right = base.right;
  out.put(std::move(base), 0, 0);
  out.width = bw;
  float u = 0, v = 0;
  if (sup) {
    u = is_cramped(s) ? c(C::superscriptShiftUpCramped, s, 0.29f) : c(C::superscriptShiftUp, s, 0.36f);
    u = fmax(u, sup->descent + c(C::superscriptBottomMin, s, 0.11f));
    if (!one_glyph) u = fmax(u, ba - c(C::superscriptBaselineDropMax, s, 0.25f));
  }
  if (sub) {
    v = fmax(c(C::subscriptShiftDown, s, 0.2f), sub->ascent - c(C::subscriptTopMax, s, 0.36f));
    if (!one_glyph) v = fmax(v, bd + c(C::subscriptBaselineDropMin, s, 0.05f));
  }
  if (sup && sub) {
    float gap = (u - sup->descent) - (sub->ascent - v);
    float min_gap = c(C::subSuperscriptGapMin, s, 0.2f);
    if (gap < min_gap) {
      float L = min_gap - gap;
      float K = c(C::superscriptBottomMaxWithSubscript, s, 0.36f) - (u - sup->descent);
      if (K > 0) {
        u += K;
        v += L - K;
      } else {
        v += L;
      }
    }
  }
  float w = bw;
  if (sup) w = std::max(w, bw + bi + sup->width);
  if (sub) w = std::max(w, bw + sub->width);
  if (sup) out.put(std::move(*sup), bw + bi, u);
  if (sub) out.put(std::move(*sub), bw, -v);
  if (w > bw) w += c(C::spaceAfterScript, s, 0.05f);
  out.width = w;
  return out;
}

Bx Ctx::limits(Bx base, std::optional<Bx> lower, std::optional<Bx> upper, Style s, float italic, bool op_rules) const {
  float W = base.width;
  if (lower) W = std::max(W, lower->width);
  if (upper) W = std::max(W, upper->width);
  Bx out;
  out.width = W;
  float ba = base.ascent, bd = base.descent, bw = base.width;
  out.put(std::move(base), (W - bw) / 2, 0);
  if (upper) {
    float shift = c(C::upperLimitGapMin, s, 0.1f) + upper->descent;
    if (op_rules) shift = fmax(shift, c(C::upperLimitBaselineRiseMin, s, 0.2f));
    float uw = upper->width;
    out.put(std::move(*upper), (W - uw) / 2 + italic / 2, ba + shift);
  }
  if (lower) {
    float shift = c(C::lowerLimitGapMin, s, 0.1f) + lower->ascent;
    if (op_rules) shift = fmax(shift, c(C::lowerLimitBaselineDropMin, s, 0.6f));
    float lw = lower->width;
    out.put(std::move(*lower), (W - lw) / 2 - italic / 2, -(bd + shift));
  }
  return out;
}

std::pair<Bx, std::vector<float>> Ctx::stack_rows(std::vector<std::pair<Bx, float>> rows, Style s, float gap,
                                                  float min_dist) const {
  Bx out;
  std::vector<float> ys;
  if (rows.empty()) return {out, ys};
  ys.push_back(0);
  for (size_t i = 1; i < rows.size(); ++i)
    ys.push_back(ys.back() - fmax(rows[i - 1].first.descent + gap + rows[i].first.ascent, min_dist));
  float axis = c(C::axisHeight, s, 0.25f);
  float shift = (rows.back().first.descent - ys.back() - rows.front().first.ascent) / 2 + axis;
  float width = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    width = std::max(width, rows[i].second + rows[i].first.width);
    out.put(std::move(rows[i].first), rows[i].second, ys[i] + shift);
    ys[i] += shift;
  }
  out.width = width;
  return {std::move(out), std::move(ys)};
}

}  // namespace folimo::layout::math
