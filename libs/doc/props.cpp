#include "doc/props.h"

namespace folimo::doc {

// Fields that overlay by plain replacement, in declaration order.
#define FOLIMO_CHAR_PLAIN(X)                                                                                           \
  X(style)                                                                                                             \
  X(font)                                                                                                              \
  X(size)                                                                                                              \
  X(bold)                                                                                                              \
  X(italic)                                                                                                            \
  X(underline)                                                                                                         \
  X(underlineColor) X(strike) X(doubleStrike) X(color) X(highlight) X(shading) X(border) X(vertAlign) X(caps)          \
      X(smallCaps) X(hidden) X(spacing) X(scale) X(position) X(kern) X(outline) X(shadow) X(emboss) X(engrave) X(lang) \
          X(noProof) X(rtl) X(cs) X(fontCs) X(fontEa) X(sizeCs) X(boldCs) X(italicCs) X(langBidi) X(link) X(ins)       \
              X(del)

#define FOLIMO_PARA_PLAIN(X)                                                                                           \
  X(style)                                                                                                             \
  X(align)                                                                                                             \
  X(indentLeft)                                                                                                        \
  X(indentRight)                                                                                                       \
  X(indentFirst)                                                                                                       \
  X(indentLeftChars)                                                                                                   \
  X(indentRightChars) X(indentFirstChars) X(spaceBefore) X(spaceAfter) X(spaceBeforeAuto) X(spaceAfterAuto)            \
      X(lineSpacing) X(contextualSpacing) X(mirrorIndents) X(keepNext) X(keepLines) X(pageBreakBefore) X(widowControl) \
          X(outlineLevel) X(numbering) X(tabs) X(shading) X(borders) X(suppressHyphens) X(suppressLineNumbers) X(bidi) \
              X(dropCap) X(frame) X(kinsoku) X(wordWrap) X(overflowPunct) X(topLinePunct) X(autoSpaceDE)               \
                  X(autoSpaceDN) X(snapToGrid)

std::optional<TextColor> TextColor::parse(std::string_view s) {
  if (ascii_iequals(s, "auto") || ascii_iequals(s, "automatic")) return TextColor::Auto();
  if (auto c = Rgb::parse(s)) return TextColor::of(*c);
  return std::nullopt;
}

Underline underline_from_ooxml(std::string_view t) {
  using enum Underline;
  static constexpr std::pair<std::string_view, Underline> table[] = {
      {"none", none},       {"single", single},        {"words", words},           {"double", double_},
      {"thick", thick},     {"dotted", dotted},        {"dottedHeavy", dotted},    {"dash", dash},
      {"dashLong", dash},   {"dashedHeavy", dash},     {"dashLongHeavy", dash},    {"thickDash", dash},
      {"dotDash", dotDash}, {"dashDotHeavy", dotDash}, {"dotDotDash", dotDotDash}, {"dashDotDotHeavy", dotDotDash},
      {"wave", wave},       {"wavyHeavy", wave},       {"wavyDouble", doubleWave}};
  for (auto [k, v] : table)
    if (k == t) return v;
  return single;
}

Highlight highlight_from_ooxml(std::string_view t) {
  using enum Highlight;
  static constexpr std::pair<std::string_view, Highlight> table[] = {{"none", none},
                                                                     {"yellow", yellow},
                                                                     {"green", brightGreen},
                                                                     {"cyan", turquoise},
                                                                     {"magenta", pink},
                                                                     {"blue", blue},
                                                                     {"red", red},
                                                                     {"darkBlue", darkBlue},
                                                                     {"darkCyan", teal},
                                                                     {"darkGreen", green},
                                                                     {"darkMagenta", violet},
                                                                     {"darkRed", darkRed},
                                                                     {"darkYellow", darkYellow},
                                                                     {"darkGray", gray50},
                                                                     {"lightGray", gray25},
                                                                     {"black", black},
                                                                     {"white", white}};
  for (auto [k, v] : table)
    if (k == t) return v;
  return none;
}

void CharProps::overlay(const CharProps& up) {
#define X(f) \
  if (up.f) f = up.f;
  FOLIMO_CHAR_PLAIN(X)
#undef X
  if (up.textEffects) {
    if (!textEffects) textEffects.emplace();
    textEffects->overlay(*up.textEffects);
  }
  if (up.fmtChange) fmtChange = up.fmtChange;
}

CharProps CharProps::overlaid(CharProps lower, const CharProps& upper) {
  lower.overlay(upper);
  return lower;
}

CharProps CharProps::minus(CharProps r, const CharProps& base) {
#define X(f) \
  if (r.f == base.f) r.f.reset();
  // fontEa is deliberately kept.
  X(style)
  X(font)
  X(size)
  X(bold)
  X(italic)
  X(underline)
  X(underlineColor) X(strike) X(doubleStrike) X(color) X(highlight) X(shading) X(border) X(vertAlign) X(caps)
      X(smallCaps) X(hidden) X(spacing) X(scale) X(position) X(kern) X(outline) X(shadow) X(emboss) X(engrave) X(lang)
          X(noProof) X(rtl) X(cs) X(fontCs) X(sizeCs) X(boldCs) X(italicCs) X(langBidi) X(link) X(ins) X(del)
#undef X
              return r;
}

CharProps CharProps::formatting() const {
  CharProps c = *this;
  c.link.reset();
  c.ins.reset();
  c.del.reset();
  c.fmtChange.reset();
  return c;
}

CharProps CharProps::cleared() const {
  CharProps c;
  c.link = link;
  c.ins = ins;
  c.del = del;
  c.fmtChange = fmtChange;
  return c;
}

bool CharProps::is_empty() const { return *this == CharProps{}; }

bool CharProps::operator==(const CharProps&) const = default;

bool Borders::any_visible() const {
  for (const auto* b : {&top, &left, &bottom, &right, &between, &inside_v})
    if (*b && (*b)->visible()) return true;
  return false;
}

bool Borders::any_set() const { return top || left || bottom || right || between || inside_v; }

void Borders::merge_sides(const Borders& up) {
  if (up.top) top = up.top;
  if (up.left) left = up.left;
  if (up.bottom) bottom = up.bottom;
  if (up.right) right = up.right;
  if (up.between) between = up.between;
  if (up.inside_v) inside_v = up.inside_v;
}

TextDirection text_direction_from_ooxml(std::string_view t) {
  for (auto d : {"tbRl", "rl", "tbRlV", "rlV", "tbLrV", "lrV"})
    if (t == d) return TextDirection::down;
  if (t == "btLr" || t == "lr") return TextDirection::up;
  return TextDirection::horizontal;
}

void ParaProps::overlay(const ParaProps& up) {
#define X(f) \
  if (up.f) f = up.f;
  FOLIMO_PARA_PLAIN(X)
#undef X
}

ParaProps ParaProps::formatting() const {
  ParaProps p = *this;
  p.numChange.reset();
  p.fmtChange.reset();
  return p;
}

bool ParaProps::operator==(const ParaProps&) const = default;

std::optional<FloatAlign> float_align_from_ooxml(std::string_view t) {
  using enum FloatAlign;
  if (t == "left" || t == "top") return start;
  if (t == "center") return center;
  if (t == "right" || t == "bottom") return end;
  if (t == "inside") return inside;
  if (t == "outside") return outside;
  return std::nullopt;
}

bool TableProps::operator==(const TableProps&) const = default;
bool RowProps::operator==(const RowProps&) const = default;
bool CellProps::operator==(const CellProps&) const = default;

}  // namespace folimo::doc
