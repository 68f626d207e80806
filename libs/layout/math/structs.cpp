// Accents, equation arrays aligned at "&", and n-ary operators and functions.

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "layout/math/ctx.h"

namespace folimo::layout::math {

namespace {

bool bar_accent(char32_t c) { return c == 0x304 || c == 0x305 || c == 0xAF || c == 0x203E; }
bool stretchable_accent(char32_t c) {
  switch (c) {
    case 0x20D0:
    case 0x20D1:
    case 0x20D6:
    case 0x20D7:
    case 0x20E1:
    case 0x2190:
    case 0x2192:
    case 0x2194:
    case 0x23B4:
    case 0x23B5:
    case 0x23DC:
    case 0x23DD:
    case 0x23DE:
    case 0x23DF:
      return true;
    default:
      return false;
  }
}

}  // namespace

Bx Ctx::accent(const doc::math::Acc& acc, Style s, size_t depth) {
  float sz = size_of(s);
  Bx e = arg_k(acc.e, 0, make_style(is_display(s), true, is_upright(s), level_of(s)), depth + 2);
  if (bar_accent(acc.chr)) {
    Bx out;
    out.width = e.width;
    out.left = e.left;
    out.right = e.right;
    float ew = e.width, ea = e.ascent;
    out.put(std::move(e), 0, 0);
    float th = std::max(c(C::overbarRuleThickness, s, 0.05f), kMinRule);
    float y = ea + c(C::overbarVerticalGap, s, 0.15f);
    if (ew > 0) out.rule(0, y, ew, th, color);
    return out;
  }
  uint32_t g = face->glyph_for(acc.chr);
  float nw = 0;
  if (auto ink = fonts::math::glyph_bounds(face, g); g && ink) nw = 1.2f * ((*ink)[2] - (*ink)[0]) * sz / upem;
  Bx a;
  if (g == 0) {
    std::string one;
    base::utf8::append(one, acc.chr);
    a = glyphs(face, one, sz, 0, color, false, false);
  } else if (stretchable_accent(acc.chr) && nw < e.width) {
    auto st = stretch_h(g, e.width, sz);
    a = st ? std::move(*st) : glyph_id(face, g, color, sz);
  } else {
    a = glyph_id(face, g, color, sz);
  }
  a.glyph.reset();
  float xb = e.glyph ? e.glyph->accent : e.width / 2;
  float xa = a.width / 2;
  if (!a.items.empty())
    if (const auto* run = std::get_if<MItem::Glyphs>(&a.items[0].v); run && run->glyphs.size() == 1) {
      uint32_t h = run->glyphs[0].id;
      auto ta = math ? math->top_accent.find(h) : decltype(math->top_accent)::const_iterator{};
      if (math && ta != math->top_accent.end())
        xa = ta->second * sz / upem;
      else if (auto ink = fonts::math::glyph_bounds(face, h))
        xa = ((*ink)[0] + (*ink)[2]) / 2 * sz / upem;
    }
  Bx out;
  out.width = e.width;
  out.left = e.left;
  out.right = e.right;
  out.italic = e.italic;
  float x = xb - xa;
  if (a.width > e.width && x < 0) x = (e.width - a.width) / 2;
  float y = std::max(e.ascent - c(C::accentBaseHeight, s, 0.45f), 0.0f);
  out.put(std::move(e), 0, 0);
  out.put(std::move(a), x, y);
  return out;
}

std::pair<Bx, std::vector<float>> Ctx::eq_rows(const std::vector<MList>& rows, Style s, size_t depth) {
  float sz = size_of(s);
  struct Row {
    std::vector<Bx> cols;
    MPath path;
  };
  std::vector<Row> laid;
  size_t ncols = 0;
  for (size_t r = 0; r < rows.size() && r < kMaxRows; ++r) {
    path.emplace_back(stack.empty() ? 0 : stack.back(), r);
    Row row_out{{}, path};
    RowOut parts = row(rows[r], s, depth, 0);
    if (parts.empty()) parts.emplace_back(placeholder(s), 0);
    path.pop_back();
    size_t largest = 0;
    for (const auto& [b, g] : parts) largest = std::max(largest, g);
    size_t cols = std::min(largest + 1, kMaxCols);
    std::vector<Bx> boxes;
    std::vector<size_t> groups;
    for (auto& [b, g] : parts) {
      boxes.push_back(std::move(b));
      groups.push_back(std::min(g, cols - 1));
    }
    auto gaps = gaps_between(boxes, s, sz);
    std::vector<std::vector<Bx>> col_lists(cols);
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (gaps[i] > 0) {
        Bx wrap;
        float w = boxes[i].width;
        wrap.left = boxes[i].left;
        wrap.right = boxes[i].right;
        wrap.put(std::move(boxes[i]), gaps[i], 0);
        wrap.width = w + gaps[i];
        col_lists[groups[i]].push_back(std::move(wrap));
      } else {
        col_lists[groups[i]].push_back(std::move(boxes[i]));
      }
    }
    for (auto& l : col_lists) row_out.cols.push_back(hcat(std::move(l)));
    ncols = std::max(ncols, cols);
    laid.push_back(std::move(row_out));
  }
  std::vector<float> W(ncols, 0);
  for (const auto& r : laid)
    for (size_t k = 0; k < r.cols.size(); ++k) W[k] = std::max(W[k], r.cols[k].width);
  float total = 0;
  for (float w : W) total += w;
  std::vector<std::pair<Bx, float>> stack_in;
  for (auto& r : laid) {
    Bx rb;
    float x = 0;
    for (size_t k = 0; k < r.cols.size(); ++k) {
      float w = r.cols[k].width;
      float off = ncols > 1 && k % 2 == 0 ? W[k] - w : 0;
      rb.put(std::move(r.cols[k]), x + off, 0);
      x += W[k];
      rb.width = std::max(rb.width, x);
    }
    fill_slot_heights(rb, r.path, sz);
    float xo = ncols == 1 && rb.width < total ? (total - rb.width) / 2 : 0;
    stack_in.emplace_back(std::move(rb), xo);
  }
  auto [box, ys] = stack_rows(std::move(stack_in), s, 0.1f * sz, 1.1f * sz);
  box.width = std::max(box.width, total);
  return {std::move(box), std::move(ys)};
}

std::vector<Bx> Ctx::op_atoms(const MNode& n, Style s, size_t depth) {
  std::vector<Bx> out;
  if (const auto* f = std::get_if<doc::math::Func>(&n.v)) {
    Bx name = arg_k(f->name, 0, make_style(is_display(s), is_cramped(s), true, level_of(s)), depth);
    Bx e = arg_k(f->e, 1, make_style(is_display(s), is_cramped(s), false, level_of(s)), depth);
    name.left = name.right = Op;
    out.push_back(std::move(name));
    out.push_back(std::move(e));
    return out;
  }
  const auto* na = std::get_if<doc::math::Nary>(&n.v);
  if (!na) return out;
  float H = size_of(s);
  Bx E = arg_k(na->e, 2, s, depth);
  bool integral = (na->chr >= 0x222B && na->chr <= 0x2233) || na->chr == 0x2A0C;
  auto loc = na->lim_loc.value_or(integral ? doc::math::LimLoc::subSup : doc::math::LimLoc::undOvr);
  bool und_ovr = loc == doc::math::LimLoc::undOvr && is_display(s);
  uint32_t id = face->glyph_for(na->chr);
  float m = 0;
  if (is_display(s)) m = math ? math->display_operator_min_height * H / upem : 1.5f * H;
  if (na->grow) m = std::max(m, E.ascent + E.descent);
  std::optional<Bx> O;
  auto vert = math && id ? math->vert.find(id) : decltype(math->vert)::const_iterator{};
  bool has_vert = math && id && vert != math->vert.end();
  if (na->grow && math && m > 0 && has_vert) {
    O = stretch(*vert->second, true, math->min_connector_overlap, m, H);
    if (!O) O = glyph_id(face, id, color, H);
  } else if (!na->grow && is_display(s) && math && m > 0 && id) {
    float T = std::min(m, 1.2f * H) * upem / H;
    uint32_t chosen = id;
    float r = 1;
    if (has_vert && !vert->second->variants.empty()) {
      const auto* best = &vert->second->variants[0];
      for (const auto& v : vert->second->variants)
        if (std::abs(v.second - T) < std::abs(best->second - T)) best = &v;
      chosen = best->first;
      if (best->second > 0) {
        r = std::clamp(T / best->second, 0.6f, 1.5f);
        if (r >= 0.9f && r <= 1.1f) r = 1;
      }
    }
    O = glyph_id(face, chosen, color, H * r);
  } else if (id) {
    O = glyph_id(face, id, color, H);
  } else {
    std::string one;
    base::utf8::append(one, na->chr);
    O = glyphs(face, one, is_display(s) ? 1.4f * H : H, 0, color, false, false);
  }
  float a = c(C::axisHeight, s, 0.25f);
  Bx W;
  W.width = O->width;
  float oi = O->italic;
  float shift = a - (O->ascent - O->descent) / 2;
  W.put(std::move(*O), 0, shift);
  uint32_t next = std::min<uint32_t>(level_of(s) + 1, 2);
  std::optional<Bx> lower, upper;
  if (!na->sub_hide) lower = arg_k(na->sub, 0, make_style(false, true, is_upright(s), next), depth);
  if (!na->sup_hide) upper = arg_k(na->sup, 1, make_style(false, is_cramped(s), is_upright(s), next), depth);
  Bx op;
  if (und_ovr) {
    op = limits(std::move(W), std::move(lower), std::move(upper), s, oi, true);
  } else {
    float wd = W.descent, ww = W.width;
    op = attach(std::move(W), std::nullopt, std::move(upper), s, false);
    if (lower) {
      float v = std::max({c(C::subscriptShiftDown, s, 0.2f), lower->ascent - c(C::subscriptTopMax, s, 0.36f),
                          wd + c(C::subscriptBaselineDropMin, s, 0.05f)});
      float x = std::max(ww - oi, 0.0f);
      float lw = lower->width;
      op.put(std::move(*lower), x, -v);
      op.width = std::max(op.width, x + lw + c(C::spaceAfterScript, s, 0.05f));
    }
  }
  op.left = op.right = Op;
  out.push_back(std::move(op));
  out.push_back(std::move(E));
  return out;
}

}  // namespace folimo::layout::math
