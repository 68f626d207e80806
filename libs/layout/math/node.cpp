// The recursive core: node lists into boxes with their caret slots, and
// fractions, scripts, radicals, limits, boxes and phantoms.

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "layout/math/ctx.h"

namespace folimo::layout::math {

namespace {

uint32_t next_level(Style s) { return std::min<uint32_t>(level_of(s) + 1, 2); }
Style cramped(Style s) { return make_style(is_display(s), true, is_upright(s), level_of(s)); }
Style numerator(Style s) {
  return make_style(false, is_cramped(s), is_upright(s), is_display(s) ? level_of(s) : next_level(s));
}
Style denominator(Style s) {
  return make_style(false, true, is_upright(s), is_display(s) ? level_of(s) : next_level(s));
}
Style superscript(Style s) { return make_style(false, is_cramped(s), is_upright(s), next_level(s)); }
Style subscript(Style s) { return make_style(false, true, is_upright(s), next_level(s)); }
Style script_script(Style s) { return make_style(false, true, is_upright(s), 2); }
Style upper_limit(Style s) { return make_style(false, is_cramped(s), false, next_level(s)); }
Style lower_limit(Style s) { return make_style(false, true, false, next_level(s)); }

}  // namespace

RowOut Ctx::row(const MList& nodes, Style s, size_t depth, size_t pos) {
  RowOut out;
  if (depth > kMaxRowDepth || nodes.empty()) return out;
  size_t group = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (++steps > kMaxSteps) return out;
    const MNode& n = nodes[i];
    MPath here = path;
    if (const auto* r = std::get_if<MRun>(&n.v)) {
      auto parts = run_atoms(*r, s, pos, here);
      size_t first = out.size();
      for (auto& part : parts) {
        if (part.kind == 1) ++group;
        out.emplace_back(std::move(part.box), group);
      }
      if (first < out.size()) out[first].first.brk = r->brk;
      pos += base::utf8::char_count(r->text);
      continue;
    }
    if (std::holds_alternative<doc::math::Nary>(n.v) || std::holds_alternative<doc::math::Func>(n.v)) {
      stack.push_back(i);
      auto boxes = op_atoms(n, s, depth + 1);
      stack.pop_back();
      if (!boxes.empty()) {
        boxes.front().slots.push_back(Slot{here, pos, 0, 0, 0, 0});
        boxes.back().slots.push_back(Slot{here, pos + 1, boxes.back().width, 0, 0, 0});
      }
      for (auto& b : boxes) out.emplace_back(std::move(b), group);
      ++pos;
      continue;
    }
    stack.push_back(i);
    Bx b = depth == kMaxRowDepth ? Bx{} : node(n, s, depth);
    stack.pop_back();
    b.slots.push_back(Slot{here, pos, 0, 0, 0, 0});
    b.slots.push_back(Slot{here, pos + 1, b.width, 0, 0, 0});
    out.emplace_back(std::move(b), group);
    ++pos;
  }
  return out;
}

Bx Ctx::arg(const MList& nodes, Style s, size_t depth) {
  auto parts = row(nodes, s, depth, 0);
  std::vector<Bx> boxes;
  boxes.reserve(parts.size());
  for (auto& [b, g] : parts) boxes.push_back(std::move(b));
  float e = size_of(s);
  Bx out = compose(std::move(boxes), s, e);
  fill_slot_heights(out, path, e);
  return out;
}

Bx Ctx::arg_k(const MList& nodes, size_t k, Style s, size_t arg_depth) {
  path.emplace_back(stack.empty() ? 0 : stack.back(), k);
  Bx b = nodes.empty() ? placeholder(s) : arg(nodes, s, arg_depth);
  path.pop_back();
  return b;
}

Bx Ctx::node(const MNode& n, Style s, size_t depth) {
  using namespace doc::math;
  float sz = size_of(s);
  size_t d2 = depth + 2;
  if (const auto* f = std::get_if<Frac>(&n.v)) {
    if (f->kind == FracKind::bar || f->kind == FracKind::noBar) {
      Bx num = arg_k(f->num, 0, numerator(s), d2);
      Bx den = arg_k(f->den, 1, denominator(s), d2);
      float axis = c(C::axisHeight, s, 0.25f);
      bool disp = is_display(s);
      float up, down;
      float t = c(C::fractionRuleThickness, s, 0.05f);
      if (f->kind == FracKind::bar) {
        up = disp ? c(C::fractionNumeratorDisplayStyleShiftUp, s, 0.68f) : c(C::fractionNumeratorShiftUp, s, 0.39f);
        down = disp ? c(C::fractionDenominatorDisplayStyleShiftDown, s, 0.69f)
                    : c(C::fractionDenominatorShiftDown, s, 0.34f);
        float gn = disp ? c(C::fractionNumDisplayStyleGapMin, s, 0.12f) : c(C::fractionNumeratorGapMin, s, 0.04f);
        float gd = disp ? c(C::fractionDenomDisplayStyleGapMin, s, 0.12f) : c(C::fractionDenominatorGapMin, s, 0.04f);
        up = fmax(up, gn + t / 2 + axis + num.descent);
        down = fmax(down, gd + t / 2 - axis + den.ascent);
      } else {
        up = disp ? c(C::stackTopDisplayStyleShiftUp, s, 0.68f) : c(C::stackTopShiftUp, s, 0.44f);
        down = disp ? c(C::stackBottomDisplayStyleShiftDown, s, 0.69f) : c(C::stackBottomShiftDown, s, 0.34f);
        float g = disp ? c(C::stackDisplayStyleGapMin, s, 0.28f) : c(C::stackGapMin, s, 0.12f);
        float gap = (up - num.descent) - (den.ascent - down);
        if (g > gap) {
          up += (g - gap) / 2;
          down += (g - gap) / 2;
        }
      }
      float pad = 0.08f * sz;
      float W = std::max(num.width, den.width) + 2 * pad;
      Bx out;
      out.width = W;
      float nw = num.width, dw = den.width;
      out.put(std::move(num), (W - nw) / 2, up);
      out.put(std::move(den), (W - dw) / 2, -down);
      if (f->kind == FracKind::bar) {
        float th = std::max(t, kMinRule);
        if (W - pad > 0) out.rule(pad / 2, axis - th / 2, W - pad, th, color);
      }
      return out;
    }
    if (f->kind == FracKind::skewed) {
      Bx num = arg_k(f->num, 0, superscript(s), d2);
      Bx den = arg_k(f->den, 1, subscript(s), d2);
      Bx slash = glyphs(face, "\u2044", sz, 0, color, false, false);
      float hg = c(C::skewedFractionHorizontalGap, s, 0.35f), vg = c(C::skewedFractionVerticalGap, s, 0.1f);
      float axis = c(C::axisHeight, s, 0.25f);
      float xs = num.width + hg / 2, xd = xs + slash.width + hg / 2;
      Bx out;
      out.width = xd + den.width;
      out.put(std::move(num), 0, std::max(axis + vg / 2, 0.0f));
      out.put(std::move(slash), xs, 0);
      out.put(std::move(den), xd, -vg / 2);
      return out;
    }
    Bx num = arg_k(f->num, 0, s, d2);
    Bx den = arg_k(f->den, 1, s, d2);
    Bx slash = glyphs(face, "/", sz, level_of(s), color, false, false);
    slash.left = slash.right = Ord;
    std::vector<Bx> parts;
    parts.push_back(std::move(num));
    parts.push_back(std::move(slash));
    parts.push_back(std::move(den));
    return hcat(std::move(parts));
  }
  if (const auto* sc = std::get_if<Script>(&n.v)) {
    Bx base = arg_k(sc->base, 0, s, d2);
    std::optional<Bx> sub, sup;
    if (sc->kind != ScriptKind::sup) sub = arg_k(sc->sub, 1, subscript(s), d2);
    if (sc->kind != ScriptKind::sub) sup = arg_k(sc->sup, 2, superscript(s), d2);
    if (sc->kind != ScriptKind::pre) {
      bool one = base.glyph.has_value();
      return attach(std::move(base), std::move(sub), std::move(sup), s, one);
    }
    Bx r = attach(Bx{}, std::move(sub), std::move(sup), s, false);
    float bw = base.width;
    r.left = base.left;
    r.right = base.right;
    r.put(std::move(base), r.width, 0);
    r.width += bw;
    return r;
  }
  if (const auto* rad = std::get_if<Rad>(&n.v)) {
    Bx e = arg_k(rad->e, 1, cramped(s), d2);
    float th = std::max(c(C::radicalRuleThickness, s, 0.05f), kMinRule);
    float gap = is_display(s) ? c(C::radicalDisplayStyleVerticalGap, s, 0.15f) : c(C::radicalVerticalGap, s, 0.05f);
    float target = e.ascent + e.descent + gap + th;
    std::optional<Bx> sign;
    uint32_t g = face->glyph_for(U'\u221A');
    if (math)
      if (auto it = math->vert.find(g); g && it != math->vert.end())
        sign = stretch(*it->second, true, math->min_connector_overlap, target, sz);
    if (!sign) {
      sign = glyphs(face, "\u221A", sz, 0, color, false, false);
      sign->glyph.reset();
    }
    float h = sign->ascent + sign->descent;
    if (h > target) gap += (h - target) / 2;
    float top = e.ascent + gap + th;
    float sa = sign->ascent, sd = sign->descent, sw = sign->width;
    Bx sbox;
    sbox.width = sw;
    sbox.put(std::move(*sign), 0, top - sa);
    Bx out;
    float xs = 0;
    if (!rad->deg_hide) {
      Bx deg = arg_k(rad->deg, 0, script_script(s), d2);
      float kb = c(C::radicalKernBeforeDegree, s, 0.28f), ka = c(C::radicalKernAfterDegree, s, -0.55f);
      float p = math ? math->radical_degree_bottom_raise_percent : 60;
      float dw = deg.width;
      out.put(std::move(deg), kb, top - sa - sd + h * p / 100);
      xs = std::max(kb + dw + ka, 0.0f);
    }
    out.put(std::move(sbox), xs, 0);
    float xe = xs + sw;
    if (e.width > 0) out.rule(xe, top - th, e.width, th, color);
    float ew = e.width;
    out.put(std::move(e), xe, 0);
    out.width = xe + ew;
    out.ascent = fmax(out.ascent, top + c(C::radicalExtraAscender, s, 0.05f));
    return out;
  }
  if (const auto* lim = std::get_if<Lim>(&n.v)) {
    Bx base = arg_k(lim->e, 0, s, d2);
    Bx l = arg_k(lim->lim, 1, lim->upper ? upper_limit(s) : lower_limit(s), d2);
    uint8_t left = base.left, right = base.right;
    Bx out = lim->upper ? limits(std::move(base), std::nullopt, std::move(l), s, 0, false)
                        : limits(std::move(base), std::move(l), std::nullopt, s, 0, false);
    out.left = left;
    out.right = right;
    return out;
  }
  if (const auto* bx = std::get_if<Boxed>(&n.v)) return arg_k(bx->e, 0, s, d2);
  if (const auto* ph = std::get_if<Phant>(&n.v)) {
    Bx b = arg_k(ph->e, 0, s, d2);
    if (!ph->show) b.items.clear();
    if (ph->zero_wid) b.width = 0;
    if (ph->zero_asc) b.ascent = 0;
    if (ph->zero_desc) b.descent = 0;
    b.glyph.reset();
    return b;
  }
  if (const auto* a = std::get_if<Acc>(&n.v)) return accent(*a, s, depth);
  if (const auto* bar = std::get_if<Bar>(&n.v)) {
    Bx e = arg_k(bar->e, 0, s, d2);
    Bx out;
    out.width = e.width;
    float ew = e.width, ea = e.ascent, ed = e.descent;
    out.put(std::move(e), 0, 0);
    if (bar->top) {
      float th = std::max(c(C::overbarRuleThickness, s, 0.05f), kMinRule);
      float y = ea + c(C::overbarVerticalGap, s, 0.15f);
      if (ew > 0) out.rule(0, y, ew, th, color);
      out.ascent = fmax(out.ascent, y + th + c(C::overbarExtraAscender, s, 0.05f));
    } else {
      float th = std::max(c(C::underbarRuleThickness, s, 0.05f), kMinRule);
      float y = -ed - c(C::underbarVerticalGap, s, 0.15f) - th;
      if (ew > 0) out.rule(0, y, ew, th, color);
      out.descent = fmax(out.descent, -y + c(C::underbarExtraDescender, s, 0.05f));
    }
    return out;
  }
  if (const auto* bb = std::get_if<BorderBox>(&n.v)) {
    Bx e = arg_k(bb->e, 0, s, d2);
    float th = std::max(c(C::fractionRuleThickness, s, 0.05f), kMinRule), pad = 0.12f * sz;
    float W = e.width + 2 * pad + 2 * th, A = e.ascent + pad, D = e.descent + pad;
    Bx out;
    out.width = W;
    out.put(std::move(e), pad + th, 0);
    float top = A + th, bottom = -D - th, H = top - bottom;
    if (!bb->hide[0] && W > 0) out.rule(0, A, W, th, color);
    if (!bb->hide[1] && W > 0) out.rule(0, -D - th, W, th, color);
    if (!bb->hide[2] && H > 0) out.rule(0, bottom, th, H, color);
    if (!bb->hide[3] && H > 0) out.rule(W - th, bottom, th, H, color);
    auto line = [&](float x0, float y0, float x1, float y1) {
      out.items.push_back(MItem{MItem::Line{x0, y0, x1, y1, th, color, false}});
    };
    if (bb->strike[0]) line(0, (A - D) / 2, W, (A - D) / 2);
    if (bb->strike[1]) line(W / 2, bottom, W / 2, top);
    if (bb->strike[2]) line(0, bottom, W, top);
    if (bb->strike[3]) line(0, top, W, bottom);
    out.ascent = fmax(out.ascent, top);
    out.descent = fmax(out.descent, -bottom);
    return out;
  }
  if (const auto* gc = std::get_if<GroupChr>(&n.v)) {
    Bx e = arg_k(gc->e, 0, s, d2);
    std::optional<Bx> ch;
    uint32_t g = face->glyph_for(gc->chr);
    if (math)
      if (auto it = math->horiz.find(g); g && it != math->horiz.end())
        ch = stretch(*it->second, false, math->min_connector_overlap, e.width, sz);
    if (!ch) {
      std::string one;
      base::utf8::append(one, gc->chr);
      ch = glyphs(face, one, sz, 0, color, false, false);
    }
    float W = std::max(ch->width, e.width);
    Bx out;
    out.width = W;
    float ew = e.width, ea = e.ascent, ed = e.descent;
    out.put(std::move(e), (W - ew) / 2, 0);
    float y = gc->top ? ea + c(C::stretchStackGapAboveMin, s, 0.1f) + ch->descent
                      : -ed - c(C::stretchStackGapBelowMin, s, 0.1f) - ch->ascent;
    float cw = ch->width;
    out.put(std::move(*ch), (W - cw) / 2, y);
    return out;
  }
  if (const auto* dl = std::get_if<Delim>(&n.v)) {
    std::vector<Bx> elems;
    float A = 0, D = 0;
    for (size_t k = 0; k < dl->elems.size(); ++k) {
      elems.push_back(arg_k(dl->elems[k], k, s, d2));
      A = fmax(A, elems.back().ascent);
      D = fmax(D, elems.back().descent);
    }
    std::vector<Bx> parts;
    auto fence = [&](char32_t ch, uint8_t cls) {
      Bx b = delimiter(ch, s, dl->grow, dl->shp_match, A, D);
      b.left = b.right = cls;
      parts.push_back(std::move(b));
    };
    if (dl->beg) fence(*dl->beg, Open);
    for (size_t k = 0; k < elems.size(); ++k) {
      if (k && dl->sep) fence(*dl->sep, Ord);
      elems[k].left = elems[k].right = Inner;
      parts.push_back(std::move(elems[k]));
    }
    if (dl->end) fence(*dl->end, Close);
    Bx out = hcat(std::move(parts));
    out.left = dl->beg ? Open : Inner;
    out.right = dl->end ? Close : Inner;
    return out;
  }
  if (const auto* m = std::get_if<Matrix>(&n.v)) {
    std::vector<std::vector<Bx>> cells;
    size_t index = 0, ncols = 0;
    for (size_t r = 0; r < m->rows.size() && r < kMaxRows; ++r) {
      const auto& row_cells = m->rows[r];
      cells.emplace_back();
      for (size_t k = 0; k < row_cells.size() && k < kMaxCols; ++k)
        cells.back().push_back(arg_k(row_cells[k], index + k, s, d2));
      index += row_cells.size();
      ncols = std::max(ncols, cells.back().size());
    }
    std::vector<float> colW(ncols, 0);
    for (const auto& row_boxes : cells)
      for (size_t k = 0; k < row_boxes.size(); ++k) colW[k] = std::max(colW[k], row_boxes[k].width);
    float gap = 0.8f * sz;
    std::vector<std::pair<Bx, float>> rows;
    for (auto& row_boxes : cells) {
      Bx rb;
      float x = 0;
      for (size_t k = 0; k < row_boxes.size(); ++k) {
        ColJc jc = k < m->col_jc.size() ? m->col_jc[k] : ColJc::center;
        float w = row_boxes[k].width;
        float dx = jc == ColJc::right ? colW[k] - w : jc == ColJc::left ? 0 : (colW[k] - w) / 2;
        rb.put(std::move(row_boxes[k]), x + dx, 0);
        x += colW[k] + gap;
      }
      rb.width = std::max(x - gap, 0.0f);
      rows.emplace_back(std::move(rb), 0);
    }
    auto [box, ys] = stack_rows(std::move(rows), s, 0.25f * sz, 1.2f * sz);
    float total = 0;
    for (float w : colW) total += w;
    box.width = total + gap * float(ncols > 0 ? ncols - 1 : 0);
    return box;
  }
  if (const auto* ea = std::get_if<EqArr>(&n.v)) return eq_rows(ea->rows, s, d2).first;
  return Bx{};
}

}  // namespace folimo::layout::math
