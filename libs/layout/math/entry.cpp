// The equation entry: face, size and colour, the prompt of an empty
// equation, numbered equation arrays, and line breaking of display equations.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/math_linear.h"
#include "fonts/word.h"
#include "layout/math/ctx.h"

namespace folimo::layout::math {

namespace {

constexpr std::string_view kPrompt = "Type an equation";
constexpr std::string_view kMathFamily = "Cambria Math";
constexpr float kMaxIndent = 1584;

Bx screen_only(Bx b) {
  for (auto& it : b.items) it = MItem{MItem::ScreenOnly{std::move(it)}};
  return b;
}

}  // namespace

std::optional<NumberSplit> split_number(const MList& row) {
  size_t count = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    const auto* r = std::get_if<MRun>(&row[i].v);
    if (!r) {
      ++count;
      continue;
    }
    size_t at = r->lit ? std::string::npos : r->text.find('#');
    if (at == std::string::npos) {
      count += base::utf8::char_count(r->text);
      continue;
    }
    NumberSplit s;
    s.lead.assign(row.begin(), row.begin() + long(i));
    if (at > 0) {
      MRun before = *r;
      before.text = r->text.substr(0, at);
      s.lead.push_back(MNode{std::move(before)});
    }
    if (at + 1 < r->text.size()) {
      MRun after = *r;
      after.text = r->text.substr(at + 1);
      after.lit = false;
      s.number.push_back(MNode{std::move(after)});
    }
    s.number.insert(s.number.end(), row.begin() + long(i) + 1, row.end());
    s.mark = count + base::utf8::char_count(std::string_view(r->text).substr(0, at));
    return s;
  }
  return std::nullopt;
}

Bx Ctx::break_lines(std::vector<Bx> boxes, float W, const doc::math::MathProps& props) {
  const Style st = kDisplay;
  const float s = size;
  size_t n = boxes.size();
  auto gaps = gaps_between(boxes, st, s);
  float T = 0;
  for (size_t i = 0; i < n; ++i) T += boxes[i].width + gaps[i];
  bool manual = false;
  for (size_t i = 1; i < n; ++i) manual = manual || boxes[i].brk.has_value();
  if (n <= 1 || (T <= W + 0.01f && !manual)) {
    Bx b = compose(std::move(boxes), st, s);
    fill_slot_heights(b, {}, s);
    return b;
  }
  auto cl = classes(boxes);
  auto is_op = [&](size_t k) {
    return boxes[k].glyph && !boxes[k].spacer && cl[k].first == cl[k].second &&
           (cl[k].first == Bin || cl[k].first == Rel);
  };
  using doc::math::BrkBin;
  struct Point {
    std::optional<uint8_t> manual;
    std::optional<size_t> op;
  };
  std::map<size_t, Point> points;
  for (size_t k = 1; k < n; ++k) {
    bool op = is_op(k);
    size_t p = op && props.brkBin != BrkBin::before ? k + 1 : k;
    if ((op || boxes[k].brk) && p < n) {
      auto& e = points[p];
      if (boxes[k].brk) e.manual = boxes[k].brk;
      if (op && props.brkBin == BrkBin::repeat) e.op = k;
    }
  }
  // Repeated operators: the copy that starts the next line and, for a minus
  // shown differently, the sign that ends the broken line.
  struct Copies {
    std::optional<Bx> end;
    Bx start;
  };
  std::map<size_t, Copies> copies;
  for (const auto& [p, e] : points) {
    if (!e.op) continue;
    const Bx& ob = boxes[*e.op];
    std::optional<char32_t> ch;
    for (const auto& it : ob.items)
      if (const auto* g = std::get_if<MItem::Glyphs>(&it.v); g && base::utf8::char_count(g->text) == 1) {
        ch = base::char_at(g->text, 0).cp;
        break;
      }
    if (!ch) continue;
    char32_t start = *ch, end = *ch;
    if (*ch == 0x2212 || *ch == U'-') {
      using doc::math::BrkBinSub;
      start = props.brkBinSub == BrkBinSub::minusPlus ? U'+' : 0x2212;
      end = props.brkBinSub == BrkBinSub::plusMinus ? U'+' : 0x2212;
    }
    auto sc = op_glyph(ob, start, st);
    if (!sc) continue;
    Copies c{std::nullopt, std::move(*sc)};
    if (end != *ch) c.end = op_glyph(ob, end, st);
    copies.emplace(*e.op, std::move(c));
  }
  float wi = props.wrapIndent;
  float indent = std::isfinite(wi) ? std::clamp(wi, 0.0f, kMaxIndent) : 0;
  indent = std::min(indent, W / 2);

  std::vector<size_t> starts{0};
  for (const auto& [p, e] : points) starts.push_back(p);
  size_t nseg = starts.size();
  auto seg_end = [&](size_t i) { return i + 1 < nseg ? starts[i + 1] : n; };
  auto seg_width = [&](size_t i) {
    float w = 0;
    for (size_t j = starts[i]; j < seg_end(i); ++j) w += boxes[j].width + (j == starts[i] ? 0 : gaps[j]);
    return w;
  };
  auto start_copy = [&](size_t i) -> const Bx* {
    if (i == 0) return nullptr;
    const Point& pt = points.at(starts[i]);
    if (!pt.op) return nullptr;
    auto it = copies.find(*pt.op);
    return it == copies.end() ? nullptr : &it->second.start;
  };
  struct LineSpan {
    size_t first, end;
    float width;
  };
  std::vector<LineSpan> lines{{0, 1, seg_width(0)}};
  bool wrapped = false;
  for (size_t i = 1; i < nseg; ++i) {
    float lead = gaps[starts[i]], sw = seg_width(i);
    const Bx* sc = start_copy(i);
    float open_width = sc ? sc->width + lead + sw : sw;
    if (points.at(starts[i]).manual) {
      lines.push_back({i, i + 1, open_width});
      continue;
    }
    float avail = W - (lines.size() > 1 && !props.wrapRight ? indent : 0) + 0.01f;
    if (lines.back().width + lead + sw <= avail) {
      lines.back().end = i + 1;
      lines.back().width += lead + sw;
    } else {
      lines.push_back({i, i + 1, open_width});
      wrapped = true;
    }
  }
  std::vector<float> align;
  std::vector<Bx> line_boxes;
  for (size_t L = 0; L < lines.size(); ++L) {
    Bx lb;
    float x = 0;
    const Bx* sc = start_copy(lines[L].first);
    if (sc) {
      lb.put(*sc, 0, 0);
      x = sc->width;
    }
    // The operator that ends this line, when a replacement shows it.
    std::optional<size_t> end_op;
    if (lines[L].end < nseg)
      if (const auto& pt = points.at(starts[lines[L].end]); pt.op)
        if (auto it = copies.find(*pt.op); it != copies.end() && it->second.end) end_op = *pt.op;
    size_t b0 = starts[lines[L].first], b1 = seg_end(lines[L].end - 1);
    for (size_t j = b0; j < b1; ++j) {
      float gap = j == b0 && !sc ? 0 : gaps[j];
      x += gap;
      if (L == 0 && is_op(j)) align.push_back(x);
      Bx b = std::move(boxes[j]);
      if (end_op == j) {
        Bx rep = *copies.at(j).end;
        rep.slots = std::move(b.slots);
        b = std::move(rep);
      }
      float w = b.width;
      lb.put(std::move(b), x, 0);
      x += w;
    }
    lb.width = x;
    line_boxes.push_back(std::move(lb));
  }
  Bx out;
  float y = 0, width = 0;
  for (size_t L = 0; L < line_boxes.size(); ++L) {
    Bx& lb = line_boxes[L];
    float x = 0;
    if (L > 0) {
      const Point& pt = points.at(starts[lines[L].first]);
      uint8_t v = pt.manual.value_or(0);
      if (v > 0 && align.size() >= v)
        x = align[v - 1];
      else if (props.wrapRight)
        x = std::max((wrapped ? W : 0) - lb.width, 0.0f);
      else
        x = indent;
      const Bx& prev = line_boxes[L - 1];
      y -= fmax(prev.descent + 0.2f * s + lb.ascent, 1.25f * s);
    }
    width = std::max(width, x + lb.width);
    out.put(std::move(lb), x, y);
  }
  out.width = wrapped ? std::max(width, W) : width;
  return out;
}

std::shared_ptr<const MathLayout> layout_in(const fonts::math::MathFace& mf, float width,
                                            const doc::math::Math& content, std::string_view linear,
                                            const doc::ResolvedChar& rc, bool display,
                                            const doc::math::MathProps& props, uint32_t& counter) {
  MList parsed;
  const MList* nodes = &content.nodes;
  if (nodes->empty() && !content.linear) {
    parsed = doc::math_linear::parse(linear);
    nodes = &parsed;
  }
  float size = rc.size;
  if (rc.vertAlign != doc::VertAlign::baseline) size *= 0.65f;
  size = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 1.0f;
  Ctx ctx{rc.font,
          {},
          {},
          mf.face,
          mf.table,
          0,
          float(std::max(mf.face->units_per_em, 1.0)),
          size,
          rc.color.rgb.value_or(Rgb{0, 0, 0})};
  float W = std::isfinite(width) ? std::clamp(width, 0.0f, 100000.0f) : 0;
  Bx box;
  const auto* arr = nodes->size() == 1 ? std::get_if<doc::math::EqArr>(&(*nodes)[0].v) : nullptr;
  bool numbered = display && arr && std::any_of(arr->rows.begin(), arr->rows.end(), [](const MList& r) {
                    return split_number(r).has_value();
                  });
  if (nodes->empty()) {
    auto res = fonts::word::resolve(rc.font, false, false);
    box = screen_only(
        ctx.glyphs(res.face, kPrompt, size, 0, Rgb{128, 128, 128}, res.synthetic_bold, res.synthetic_italic));
    box.carets.clear();
    box.slots = {Slot{{}, 0, 0, 0, std::max(box.ascent, 0.72f * size), std::max(box.descent, 0.22f * size)}};
  } else if (!display) {
    box = ctx.arg(*nodes, 0, 0);
  } else if (numbered) {
    std::vector<MList> leads;
    std::vector<std::optional<NumberSplit>> splits;
    for (size_t r = 0; r < arr->rows.size() && r < kMaxRows; ++r) {
      auto sp = split_number(arr->rows[r]);
      leads.push_back(sp ? sp->lead : arr->rows[r]);
      splits.push_back(std::move(sp));
    }
    ctx.stack.push_back(0);
    auto [array, ys] = ctx.eq_rows(leads, kDisplay, 2);
    std::vector<std::pair<size_t, Bx>> numbers;
    for (size_t r = 0; r < splits.size(); ++r) {
      if (!splits[r]) continue;
      if (counter != kNoCounter) ++counter;
      ctx.path.emplace_back(0, r);
      Bx nb;
      if (!splits[r]->number.empty()) {
        auto parts = ctx.row(splits[r]->number, kDisplay, 2, splits[r]->mark + 1);
        std::vector<Bx> bs;
        for (auto& [b, g] : parts) bs.push_back(std::move(b));
        nb = compose(std::move(bs), kDisplay, size);
      } else {
        MRun auto_number = MRun::make(fmt::format("({})", counter));
        auto parts = ctx.run_atoms(auto_number, make_style(true, false, true, 0), 0, ctx.path);
        std::vector<Bx> bs;
        for (auto& p : parts) {
          p.box.slots.clear();
          bs.push_back(std::move(p.box));
        }
        nb = compose(std::move(bs), kDisplay, size);
      }
      nb.slots.push_back(Slot{ctx.path, splits[r]->mark + 1, 0, 0, 0, 0});
      fill_slot_heights(nb, ctx.path, size);
      ctx.path.pop_back();
      numbers.emplace_back(r, std::move(nb));
    }
    ctx.stack.pop_back();
    float e = 0;
    for (const auto& [r, nb] : numbers) e = std::max(e, nb.width);
    float w = array.width, s = size;
    float x = std::max((W - w) / 2, 0.0f);
    if (W < x + w + s + e) x = std::max(W - e - s - w, 0.0f);
    float total = std::max(W, x + w + s + e);
    box.put(std::move(array), x, 0);
    for (auto& [r, nb] : numbers) {
      float nw = nb.width;
      box.put(std::move(nb), total - nw, ys[r]);
    }
    box.width = total;
  } else {
    auto parts = ctx.row(*nodes, kDisplay, 0, 0);
    std::vector<Bx> boxes;
    for (auto& [b, g] : parts) boxes.push_back(std::move(b));
    box = ctx.break_lines(std::move(boxes), W, props);
  }
  for (auto& sl : box.slots)
    if (sl.a <= 0 && sl.d <= 0) {
      sl.a = 0.75f * size;
      sl.d = 0.25f * size;
    }
  auto out = std::make_shared<MathLayout>();
  out->width = std::max(box.width, 0.0f);
  out->ascent = std::max(box.ascent, 0.0f);
  out->descent = std::max(box.descent, 0.0f);
  out->items = std::move(box.items);
  out->slots = std::move(box.slots);
  return out;
}

std::expected<std::shared_ptr<const MathLayout>, MathError> layout_equation(
    float width, const doc::math::Math& content, std::string_view linear, const doc::ResolvedChar& rc, bool display,
    const std::optional<doc::math::MathProps>& props, uint32_t& counter) {
  return layout_in(fonts::math::resolve_math(kMathFamily), width, content, linear, rc, display,
                   props.value_or(doc::math::MathProps{}), counter);
}

}  // namespace folimo::layout::math
