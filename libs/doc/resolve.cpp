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

namespace {

// The layers below a run's direct formatting: defaults, table, the paragraph
// style's chain, the run's character-style chain.
CharProps char_layers(const StyleSheet& sheet, const StyleLookup& get, std::string_view para_style,
                      const CharProps* table, const std::optional<std::string>& char_style) {
  CharProps acc = sheet.defaultChr;
  if (table) {
    CharProps t = *table;
    t.style.reset();
    acc.overlay(t);
  }
  for (const Style* s : StyleSheet::chain_with(get, para_style))
    if (s->kind == StyleKind::paragraph) acc.overlay(s->chr);
  if (char_style)
    for (const Style* s : StyleSheet::chain_with(get, *char_style))
      if (s->kind == StyleKind::paragraph || s->kind == StyleKind::character) acc.overlay(s->chr);
  return acc;
}

ResolvedChar resolve_char_with(const StyleSheet& sheet, const StyleLookup& get,
                               const std::optional<std::string>& para_style, const CharProps* table,
                               const CharProps& direct) {
  std::string_view pstyle = para_style ? std::string_view(*para_style) : kNormalStyle;
  CharProps acc = char_layers(sheet, get, pstyle, table, direct.style);
  acc.overlay(direct);  // the direct style id itself is never part of the result
  return ResolvedChar::from(acc);
}

ResolvedPara resolve_para_with(const StyleSheet& sheet, const StyleLookup& get, const ParaProps& direct,
                               const ParaProps* table) {
  std::string style = direct.style ? *direct.style : std::string(kNormalStyle);
  ParaProps acc = sheet.defaultPara;
  if (table) {
    ParaProps t = *table;
    t.style.reset();
    acc.overlay(t);
  }
  acc = StyleSheet::para_style_props_over_with(StyleSheet::chain_with(get, style), std::move(acc), CharProps{}).first;
  ParaProps d = direct;
  if (acc.tabs && d.tabs) d.tabs = merge_tabs(*acc.tabs, *d.tabs);
  if (acc.borders && d.borders) merge_borders(d.borders = acc.borders, direct.borders);
  acc.overlay(d);
  ResolvedPara r = ResolvedPara::from(acc, style);
  if (r.indentChars[0] != 0 || r.indentChars[1] != 0 || r.indentChars[2] != 0) {
    float size = resolve_char_with(sheet, get, style, nullptr, CharProps{}).size;
    size = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f;
    float* targets[3] = {&r.indentLeft, &r.indentRight, &r.indentFirst};
    for (int i = 0; i < 3; ++i)
      if (r.indentChars[i] != 0) *targets[i] = std::clamp(r.indentChars[i] * size, -kMaxIndent, kMaxIndent);
  }
  return r;
}

}  // namespace

ResolvedChar StyleSheet::resolve_char_in(const std::optional<std::string>& para_style, const CharProps* table,
                                         const CharProps& direct) const {
  return resolve_char_with(
      *this, [this](std::string_view k) { return get(k); }, para_style, table, direct);
}

ResolvedPara StyleSheet::resolve_para_in(const ParaProps& direct, const ParaProps* table) const {
  return resolve_para_with(
      *this, [this](std::string_view k) { return get(k); }, direct, table);
}

StyleResolver::StyleResolver(const StyleSheet& sheet) : sheet_(sheet) {
  index_.reserve(sheet.styles.size());
  for (const auto& s : sheet.styles) index_.try_emplace(s.id, &s);  // the first of an id wins
  lookup_ = [this](std::string_view k) { return get(k); };
}

const Style* StyleResolver::get(std::string_view id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}

std::vector<const Style*> StyleResolver::chain(std::string_view id) const {
  return StyleSheet::chain_with(lookup_, id);
}

const CharProps& StyleResolver::fold(Folds& cache, std::string_view id, bool para) const {
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  CharProps acc = para ? sheet_.defaultChr : CharProps{};
  for (const Style* s : chain(id))
    if (s->kind == StyleKind::paragraph || (!para && s->kind == StyleKind::character)) acc.overlay(s->chr);
  return cache.emplace(std::string(id), std::move(acc)).first->second;
}

ResolvedChar StyleResolver::resolve_char_in(const std::optional<std::string>& para_style, const CharProps* table,
                                            const CharProps& direct) const {
  if (table) return resolve_char_with(sheet_, lookup_, para_style, table, direct);
  // Overlay is associative, so each style's layers fold once.
  CharProps acc = fold(para_folds_, para_style ? std::string_view(*para_style) : kNormalStyle, true);
  if (direct.style) acc.overlay(fold(char_folds_, *direct.style, false));
  acc.overlay(direct);
  return ResolvedChar::from(acc);
}

ResolvedPara StyleResolver::resolve_para_in(const ParaProps& direct, const ParaProps* table) const {
  return resolve_para_with(sheet_, lookup_, direct, table);
}

}  // namespace folimo::doc
