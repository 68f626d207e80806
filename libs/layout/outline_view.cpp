#include "layout/outline_view.h"

#include "doc/resolve.h"

#include <algorithm>
#include <cmath>

namespace folimo::layout::outline {

std::vector<bool> hidden(const std::vector<uint8_t>& levels, const OutlineView& view) {
  uint8_t shown = view.show_level >= 1 && view.show_level <= 9 ? view.show_level : kBodyLevel;
  std::vector<bool> out(levels.size(), false);
  std::optional<uint8_t> collapsing;
  for (size_t i = 0; i < levels.size(); ++i) {
    uint8_t level = levels[i];
    if (collapsing) {
      if (level > *collapsing) {
        out[i] = true;
        continue;
      }
      collapsing.reset();
    }
    if (level > shown) {
      out[i] = true;
      continue;
    }
    if (level < kBodyLevel && view.collapsed.contains(i)) collapsing = level;
  }
  return out;
}

doc::CharProps plain_chars(const doc::CharProps& c) {
  doc::CharProps out;
  out.lang = c.lang;
  out.langBidi = c.langBidi;
  out.link = c.link;
  out.hidden = c.hidden;
  out.noProof = c.noProof;
  out.rtl = c.rtl;
  out.cs = c.cs;
  out.ins = c.ins;
  out.del = c.del;
  return out;
}

doc::Paragraph outline_para(const doc::StyleSheet& styles, const doc::Paragraph& p, bool hide_formatting) {
  doc::Paragraph out = p;
  doc::ParaProps& pp = out.props;
  // Both forms of each indent, so that an indent in characters from the
  // style does not come back.
  pp.indentLeft = pp.indentRight = pp.indentFirst = 0.0f;
  pp.indentLeftChars = pp.indentRightChars = pp.indentFirstChars = 0.0f;
  pp.dropCap.reset();
  pp.pageBreakBefore = false;
  pp.align = doc::Align::left;
  if (!hide_formatting) return out;
  if (!pp.numbering) pp.numbering = styles.resolve_para_in(p.props, nullptr).numbering;
  pp.borders.reset();
  pp.outlineLevel.reset();
  for (doc::Run& r : out.runs) r.props = plain_chars(r.props);
  out.mark = plain_chars(out.mark);
  return out;
}

namespace {
const doc::Rgb kGrey{110, 110, 110};
const doc::Rgb kWhite{255, 255, 255};
constexpr float kSymbolGap = 10;    // from the symbol's centre to the text
constexpr float kSymbolWidth = 16;  // the square left of the text that takes clicks
constexpr float kSymbolMin = 8;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

Placed dot(float cx, float cy, float d) {
  Shape s;
  s.rect = Rect{fin(cx - d / 2), fin(cy - d / 2), d, d};
  s.kind = doc::ShapeKind::ellipse;
  s.fill = kGrey;
  s.stroke_width = 0;
  return Placed{s};
}

Placed rule(float x0, float y0, float x1, float y1, doc::BorderStyle style, float width, doc::Rgb color) {
  doc::Border b;
  b.style = style;
  b.width = width;
  b.color = color;
  return Placed{Rule{fin(x0), fin(y0), fin(x1), fin(y1), b}};
}
}  // namespace

std::vector<Placed> symbol_items(const std::shared_ptr<const para::ParaLayout>& layout, uint8_t level,
                                 bool has_children, bool collapsed, float x, float y) {
  std::vector<Placed> out;
  if (!layout || layout->lines.empty()) return out;
  const para::Line& first = layout->lines.front();
  float rise = first.baseline - first.top;
  float a = std::max(rise, 4.0f);
  float cx = x - kSymbolGap, cy = y + 0.62f * a;
  if (level >= kBodyLevel) {
    out.push_back(dot(cx, cy, 4));
    return out;
  }
  out.push_back(dot(cx, cy, 9.2f));
  out.push_back(rule(cx - 2.6f, cy, cx + 2.6f, cy, doc::BorderStyle::single, 1.1f, kWhite));
  if (has_children) out.push_back(rule(cx, cy - 2.6f, cx, cy + 2.6f, doc::BorderStyle::single, 1.1f, kWhite));
  if (collapsed) {
    float len = std::max(first.xs.empty() ? 0.0f : first.xs.back(), 12.0f);
    float wy = y + rise + 3;
    out.push_back(rule(x, wy, x + len, wy, doc::BorderStyle::wave, 0.75f, kGrey));
  }
  return out;
}

std::optional<size_t> outline_symbol_at(const DocLayout& dl, size_t page, float x, float y) {
  if (page >= dl.pages.size()) return std::nullopt;
  for (const Placed& item : dl.pages[page].items) {
    const auto* l = std::get_if<Lines>(&item.v);
    if (!l || !l->story.is_body() || l->path.size() != 1 || l->l0 != 0 || l->l1 == 0 || !l->para ||
        l->para->lines.empty())
      continue;
    float h = l->para->lines[0].height;
    h = std::max(std::isfinite(h) ? h : 0.0f, kSymbolMin);
    float ix = fin(l->x), iy = fin(l->y);
    if (x >= ix - kSymbolWidth && x <= ix && y >= iy && y <= iy + h) return l->path.ix[0];
  }
  return std::nullopt;
}

}  // namespace folimo::layout::outline
