#include "doc/resolve.h"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

namespace {
constexpr float kMaxIndent = 1584;
constexpr float kAutoSpace = 14;

float bound(std::optional<float> v, float dflt, float lo, float hi) {
  float x = v.value_or(dflt);
  if (std::isnan(x)) x = dflt;
  return std::clamp(x, lo, hi);
}
float finite_bound(std::optional<float> v, float dflt, float lo, float hi) {
  float x = v && std::isfinite(*v) ? *v : dflt;
  return std::clamp(x, lo, hi);
}
}  // namespace

std::optional<Rgb> highlight_color(Highlight h) {
  using enum Highlight;
  switch (h) {
    case none:
      return std::nullopt;
    case yellow:
      return rgb("FFFF00");
    case brightGreen:
      return rgb("00FF00");
    case turquoise:
      return rgb("00FFFF");
    case pink:
      return rgb("FF00FF");
    case blue:
      return rgb("0000FF");
    case red:
      return rgb("FF0000");
    case darkBlue:
      return rgb("000080");
    case teal:
      return rgb("008080");
    case green:
      return rgb("008000");
    case violet:
      return rgb("800080");
    case darkRed:
      return rgb("800000");
    case darkYellow:
      return rgb("808000");
    case gray50:
      return rgb("808080");
    case gray25:
      return rgb("C0C0C0");
    case black:
      return rgb("000000");
    case white:
      return rgb("FFFFFF");
  }
  return std::nullopt;
}

ResolvedChar ResolvedChar::from(const CharProps& c) {
  ResolvedChar r;
  r.font = c.font.value_or(std::string(kFallbackFont));
  r.fontCs = c.fontCs ? *c.fontCs : r.font;
  r.fontEa = c.fontEa;
  r.lang = c.lang;
  r.link = c.link;
  r.underlineColor = c.underlineColor;
  r.shading = c.shading;
  r.ins = c.ins;
  r.del = c.del;
  r.size = bound(c.size, kFallbackSize, 1, 1638);
  r.sizeCs = bound(c.sizeCs ? c.sizeCs : c.size, kFallbackSize, 1, 1638);
  r.spacing = bound(c.spacing, 0, -100, 100);
  r.scale = bound(c.scale, 100, 1, 600);
  r.position = bound(c.position, 0, -800, 800);
  r.kern = finite_bound(c.kern, 0, 0, 1638);
  r.bold = c.bold.value_or(false);
  r.italic = c.italic.value_or(false);
  r.strike = c.strike.value_or(false);
  r.doubleStrike = c.doubleStrike.value_or(false);
  r.caps = c.caps.value_or(false);
  r.smallCaps = c.smallCaps.value_or(false);
  r.hidden = c.hidden.value_or(false);
  r.outline = c.outline.value_or(false);
  r.shadow = c.shadow.value_or(false);
  r.emboss = c.emboss.value_or(false);
  r.engrave = c.engrave.value_or(false);
  r.noProof = c.noProof.value_or(false);
  r.rtl = c.rtl.value_or(false);
  r.cs = c.cs.value_or(false);
  r.boldCs = c.boldCs.value_or(r.bold);
  r.italicCs = c.italicCs.value_or(r.italic);
  r.underline = c.underline.value_or(Underline::none);
  r.vertAlign = c.vertAlign.value_or(VertAlign::baseline);
  r.color = c.color.value_or(TextColor::Auto());
  if (c.highlight) r.highlight = highlight_color(*c.highlight);
  if (c.border && c.border->visible()) r.border = c.border;
  if (c.textEffects) {
    TextEffects e = c.textEffects->sanitized();
    if (!(e == TextEffects{})) r.textEffects = std::move(e);
  }
  if (c.fmtChange) r.fmt = c.fmtChange->rev;
  return r;
}

ResolvedChar ResolvedChar::complex() const {
  ResolvedChar r = *this;
  r.font = fontCs;
  r.size = sizeCs;
  r.bold = boldCs;
  r.italic = italicCs;
  return r;
}

ResolvedPara ResolvedPara::from(const ParaProps& p, std::string style) {
  ResolvedPara r;
  r.style = std::move(style);
  if (p.tabs)
    for (const auto& t : *p.tabs)
      if (t.align != TabAlign::clear && std::isfinite(t.pos)) r.tabs.push_back(t);
  std::stable_sort(r.tabs.begin(), r.tabs.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
  r.align = p.align.value_or(Align::left);
  r.indentLeft = bound(p.indentLeft, 0, -kMaxIndent, kMaxIndent);
  r.indentRight = bound(p.indentRight, 0, -kMaxIndent, kMaxIndent);
  r.indentFirst = bound(p.indentFirst, 0, -kMaxIndent, kMaxIndent);
  r.indentChars = {finite_bound(p.indentLeftChars, 0, -kMaxIndent, kMaxIndent),
                   finite_bound(p.indentRightChars, 0, -kMaxIndent, kMaxIndent),
                   finite_bound(p.indentFirstChars, 0, -kMaxIndent, kMaxIndent)};
  r.beforeAuto = p.spaceBeforeAuto.value_or(false);
  r.afterAuto = p.spaceAfterAuto.value_or(false);
  r.spaceBefore = r.beforeAuto ? kAutoSpace : bound(p.spaceBefore, 0, 0, kMaxIndent);
  r.spaceAfter = r.afterAuto ? kAutoSpace : bound(p.spaceAfter, 0, 0, kMaxIndent);
  if (p.lineSpacing) {
    float v = p.lineSpacing->value;
    switch (p.lineSpacing->rule) {
      case LineRule::multiple:
        v = std::clamp(std::isfinite(v) ? v : 1.0f, 0.06f, 132.0f);
        break;
      case LineRule::atLeast:
        v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, kMaxIndent);
        break;
      case LineRule::exactly:
        v = std::clamp(std::isfinite(v) ? v : 12.0f, 0.7f, kMaxIndent);
        break;
    }
    r.lineSpacing = {p.lineSpacing->rule, v};
  }
  if (p.numbering && p.numbering->num != 0) r.numbering = p.numbering;
  if (p.outlineLevel && *p.outlineLevel < 9) r.outlineLevel = p.outlineLevel;
  r.shading = p.shading;
  if (p.borders && p.borders->any_visible()) r.borders = p.borders;
  r.dropCap = p.dropCap ? std::min<uint8_t>(*p.dropCap, 10) : 0;
  if (!(p.dropCap && *p.dropCap != 0)) r.frame = p.frame;
  r.widowControl = p.widowControl.value_or(true);
  r.kinsoku = p.kinsoku.value_or(true);
  r.wordWrap = p.wordWrap.value_or(true);
  r.overflowPunct = p.overflowPunct.value_or(true);
  r.autoSpaceDe = p.autoSpaceDE.value_or(true);
  r.autoSpaceDn = p.autoSpaceDN.value_or(true);
  r.snapToGrid = p.snapToGrid.value_or(true);
  r.contextualSpacing = p.contextualSpacing.value_or(false);
  r.mirrorIndents = p.mirrorIndents.value_or(false);
  r.keepNext = p.keepNext.value_or(false);
  r.keepLines = p.keepLines.value_or(false);
  r.pageBreakBefore = p.pageBreakBefore.value_or(false);
  r.bidi = p.bidi.value_or(false);
  r.suppressHyphens = p.suppressHyphens.value_or(false);
  r.suppressLineNumbers = p.suppressLineNumbers.value_or(false);
  r.topLinePunct = p.topLinePunct.value_or(false);
  return r;
}

ResolvedChar StyleSheet::resolve_char_in(const std::optional<std::string>& para_style, const CharProps* table,
                                         const CharProps& direct) const {
  const StyleSheet& sheet = *this;
  CharProps acc = sheet.defaultChr;
  if (table) {
    CharProps t = *table;
    t.style.reset();
    acc.overlay(t);
  }
  std::string_view pstyle = para_style ? std::string_view(*para_style) : kNormalStyle;
  // The paragraph style's character layers, without copying the paragraph side.
  for (const Style* s : sheet.chain(pstyle))
    if (s->kind == StyleKind::paragraph) acc.overlay(s->chr);
  if (direct.style) {
    for (const Style* s : sheet.chain(*direct.style))
      if (s->kind == StyleKind::paragraph || s->kind == StyleKind::character) acc.overlay(s->chr);
  }
  acc.overlay(direct);  // the direct style id itself is never part of the result
  return ResolvedChar::from(acc);
}

ResolvedPara StyleSheet::resolve_para_in(const ParaProps& direct, const ParaProps* table) const {
  const StyleSheet& sheet = *this;
  std::string style = direct.style ? *direct.style : std::string(kNormalStyle);
  ParaProps acc = sheet.defaultPara;
  if (table) {
    ParaProps t = *table;
    t.style.reset();
    acc.overlay(t);
  }
  acc = sheet.para_style_props_over(style, std::move(acc), CharProps{}).first;
  ParaProps d = direct;
  if (acc.tabs && d.tabs) d.tabs = merge_tabs(*acc.tabs, *d.tabs);
  acc.overlay(d);
  ResolvedPara r = ResolvedPara::from(acc, style);
  if (r.indentChars[0] != 0 || r.indentChars[1] != 0 || r.indentChars[2] != 0) {
    float size = resolve_char_in(style, nullptr, CharProps{}).size;
    size = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f;
    float* targets[3] = {&r.indentLeft, &r.indentRight, &r.indentFirst};
    for (int i = 0; i < 3; ++i)
      if (r.indentChars[i] != 0) *targets[i] = std::clamp(r.indentChars[i] * size, -kMaxIndent, kMaxIndent);
  }
  return r;
}

}  // namespace folimo::doc
