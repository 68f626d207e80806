#include "docx/write/props.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "docx/write/wordart.h"

namespace folimo::docx::write::props {

using doc::Border;
using doc::Borders;
using doc::CharProps;
using doc::ParaProps;

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// On/off toggle: true gives the bare element, false w:val="0".
void toggle(xml::W& w, std::string_view name, const std::optional<bool>& v) {
  if (!v) return;
  if (*v)
    w.empty(name);
  else
    w.val(name, "0");
}

std::string_view highlight_val(doc::Highlight h) {
  using enum doc::Highlight;
  switch (h) {
    case none:
      return "none";
    case yellow:
      return "yellow";
    case brightGreen:
      return "green";
    case turquoise:
      return "cyan";
    case pink:
      return "magenta";
    case blue:
      return "blue";
    case red:
      return "red";
    case darkBlue:
      return "darkBlue";
    case teal:
      return "darkCyan";
    case green:
      return "darkGreen";
    case violet:
      return "darkMagenta";
    case darkRed:
      return "darkRed";
    case darkYellow:
      return "darkYellow";
    case gray50:
      return "darkGray";
    case gray25:
      return "lightGray";
    case black:
      return "black";
    case white:
      return "white";
  }
  return "none";
}

std::string_view underline_val(doc::Underline u) {
  if (u == doc::Underline::doubleWave) return "wavyDouble";
  return doc::enum_text(u);
}

// Half-points of a font size: 1..1638 points, never below 2; NaN gives 2.
std::string half_points_size(float v) {
  if (std::isnan(v)) return "2";
  return num(std::max<int64_t>(2, scaled(v, 1, 1638, 2)));
}

std::string emu_form(float v) { return num(scaled(std::isfinite(v) ? v : 0, 0, 2000, 12700)); }
std::string thousandths(float v) { return num(scaled(std::isfinite(v) ? v : 0, 0, 100, 1000)); }

void text_effects(xml::W& w, const doc::TextEffects& raw) {
  const doc::TextEffects fx = raw.sanitized();
  if (fx.glow) {
    w.open("w14:glow", {{"w14:rad", emu_form(fx.glow->size)}});
    wordart::color(w, fx.glow->color, fx.glow->transparency);
    w.close("w14:glow");
  }
  if (fx.shadow) {
    const auto& s = *fx.shadow;
    w.open("w14:shadow", {{"w14:blurRad", emu_form(s.blur)},
                          {"w14:dist", emu_form(s.distance)},
                          {"w14:dir", wordart::angle(s.angle)},
                          {"w14:sx", "100000"},
                          {"w14:sy", "100000"},
                          {"w14:kx", "0"},
                          {"w14:ky", "0"},
                          {"w14:algn", "ctr"}});
    wordart::color(w, s.color, s.transparency);
    w.close("w14:shadow");
  }
  if (fx.reflection) {
    const auto& r = *fx.reflection;
    float opaque = 100 - (std::isfinite(r.transparency) ? r.transparency : 0);
    w.empty("w14:reflection", {{"w14:blurRad", emu_form(r.blur)},
                               {"w14:stA", thousandths(opaque)},
                               {"w14:stPos", "0"},
                               {"w14:endA", "0"},
                               {"w14:endPos", thousandths(r.size)},
                               {"w14:dist", emu_form(r.distance)},
                               {"w14:dir", "5400000"},
                               {"w14:fadeDir", "5400000"},
                               {"w14:sx", "100000"},
                               {"w14:sy", "-100000"},
                               {"w14:kx", "0"},
                               {"w14:ky", "0"},
                               {"w14:algn", "bl"}});
  }
  if (fx.outline) {
    const auto& o = *fx.outline;
    w.open("w14:textOutline",
           {{"w14:w", emu_form(o.width)}, {"w14:cap", "flat"}, {"w14:cmpd", "sng"}, {"w14:algn", "ctr"}});
    if (o.color) {
      w.open("w14:solidFill");
      wordart::color(w, *o.color, o.transparency);
      w.close("w14:solidFill");
    } else {
      w.empty("w14:noFill");
    }
    w.empty("w14:prstDash", {{"w14:val", "solid"}});
    w.empty("w14:round");
    w.close("w14:textOutline");
  }
  if (fx.fill) {
    w.open("w14:textFill");
    wordart::fill_body(w, *fx.fill);
    w.close("w14:textFill");
  }
}

void width_el(xml::W& w, std::string_view name, const std::string& value, std::string_view type) {
  w.empty(name, {{"w:w", value}, {"w:type", std::string(type)}});
}

std::string_view table_jc(doc::Align a) {
  switch (a) {
    case doc::Align::center:
      return "center";
    case doc::Align::right:
      return "right";
    default:
      return "left";
  }
}

std::string_view anchor_kind(doc::Anchor a) {
  if (a == doc::Anchor::margin) return "margin";
  if (a == doc::Anchor::page) return "page";
  return "text";
}

std::string finite_twips(float v) { return twips(std::isfinite(v) ? v : 0); }

}  // namespace

int64_t scaled(double v, double lo, double hi, double factor) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, lo, hi);
  return static_cast<int64_t>(std::round(v * factor));
}

std::string twips(float points) { return num(scaled(points, -14400, 14400, 20)); }
std::string emu(float points) { return num(scaled(points, -14400, 14400, 12700)); }
std::string twips_in(float points, float lo, float hi) { return num(scaled(points, lo, hi, 20)); }

void border_el(xml::W& w, std::string_view name, const Border& b) {
  std::string val = b.style == doc::BorderStyle::none ? "nil" : std::string(doc::enum_text(b.style));
  float width = std::isfinite(b.width) ? b.width : 0;
  float space = std::isfinite(b.space) ? b.space : 0;
  w.empty(name, {{"w:val", val},
                 {"w:sz", num(scaled(width, 0, 12, 8))},
                 {"w:space", num(scaled(space, 0, 31, 1))},
                 {"w:color", b.color ? b.color->hex() : "auto"}});
}

void borders(xml::W& w, std::string_view container, const Borders& b, std::string_view fifth, const xml::Attrs& attrs) {
  w.open(container, attrs);
  if (b.top) border_el(w, "w:top", *b.top);
  if (b.left) border_el(w, "w:left", *b.left);
  if (b.bottom) border_el(w, "w:bottom", *b.bottom);
  if (b.right) border_el(w, "w:right", *b.right);
  if (!fifth.empty() && b.between) border_el(w, fifth, *b.between);
  if (fifth == "w:insideH" && b.inside_v) border_el(w, "w:insideV", *b.inside_v);
  w.close(container);
}

void margins(xml::W& w, std::string_view container, const std::array<float, 4>& m) {
  static constexpr std::string_view kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  w.open(container);
  for (size_t i = 0; i < 4; ++i) width_el(w, kSides[i], twips_in(m[i], 0, 1584), "dxa");
  w.close(container);
}

void open_change(xml::W& w, std::string_view name, const xml::Attrs& attrs) { w.open(name, attrs); }

void shading(xml::W& w, const doc::Rgb& fill) {
  w.empty("w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", fill.hex()}});
}

// ---- Run properties ----

bool formatting_empty(const CharProps& p) {
  // The formatting view copies the record; only annotated records need it.
  const bool annotated = p.link || p.ins || p.del || p.fmtChange;
  return annotated ? p.formatting().is_empty() : p.is_empty();
}

void rpr(xml::W& w, const CharProps& p) {
  if (formatting_empty(p)) return;
  w.open("w:rPr");
  rpr_inner(w, p);
  w.close("w:rPr");
}

void rpr_inner(xml::W& w, const CharProps& p) {
  if (p.style) w.val("w:rStyle", *p.style);
  if (p.font || p.fontEa || p.fontCs) {
    xml::Attrs a;
    if (p.font) {
      a.emplace_back("w:ascii", *p.font);
      a.emplace_back("w:hAnsi", *p.font);
    }
    if (p.fontEa) a.emplace_back("w:eastAsia", *p.fontEa);
    if (p.fontCs) a.emplace_back("w:cs", *p.fontCs);
    w.empty("w:rFonts", a);
  }
  toggle(w, "w:b", p.bold);
  toggle(w, "w:bCs", p.boldCs);
  toggle(w, "w:i", p.italic);
  toggle(w, "w:iCs", p.italicCs);
  toggle(w, "w:caps", p.caps);
  toggle(w, "w:smallCaps", p.smallCaps);
  toggle(w, "w:strike", p.strike);
  toggle(w, "w:dstrike", p.doubleStrike);
  toggle(w, "w:outline", p.outline);
  toggle(w, "w:shadow", p.shadow);
  toggle(w, "w:emboss", p.emboss);
  toggle(w, "w:imprint", p.engrave);
  toggle(w, "w:noProof", p.noProof);
  toggle(w, "w:vanish", p.hidden);
  if (p.color) w.val("w:color", p.color->is_auto() ? "auto" : p.color->rgb->hex());
  if (p.spacing) w.val("w:spacing", num(scaled(*p.spacing, -1584, 1584, 20)));
  if (p.scale) w.val("w:w", num(scaled(*p.scale, 1, 600, 1)));
  if (p.kern) w.val("w:kern", num(scaled(*p.kern, 0, 1638, 2)));
  if (p.position) w.val("w:position", num(scaled(*p.position, -1584, 1584, 2)));
  if (p.size) w.val("w:sz", half_points_size(*p.size));
  if (p.sizeCs) w.val("w:szCs", half_points_size(*p.sizeCs));
  if (p.highlight) w.val("w:highlight", highlight_val(*p.highlight));
  if (p.underline) {
    xml::Attrs a{{"w:val", std::string(underline_val(*p.underline))}};
    if (p.underlineColor) a.emplace_back("w:color", p.underlineColor->hex());
    w.empty("w:u", a);
  }
  if (p.border) border_el(w, "w:bdr", *p.border);
  if (p.shading) shading(w, *p.shading);
  if (p.vertAlign) w.val("w:vertAlign", doc::enum_text(*p.vertAlign));
  toggle(w, "w:rtl", p.rtl);
  toggle(w, "w:cs", p.cs);
  if (p.lang || p.langBidi) {
    xml::Attrs a;
    if (p.lang) a.emplace_back("w:val", *p.lang);
    if (p.langBidi) a.emplace_back("w:bidi", *p.langBidi);
    w.empty("w:lang", a);
  }
  if (p.textEffects) text_effects(w, *p.textEffects);
}

// ---- Paragraph properties ----

namespace {

void frame(xml::W& w, const doc::TextFrame& f) {
  xml::Attrs a;
  if (f.w) a.emplace_back("w:w", twips(*f.w));
  if (f.h) {
    a.emplace_back("w:h", twips(*f.h));
    a.emplace_back("w:hRule", f.hExact ? "exact" : "atLeast");
  }
  if (f.hSpace > 0) a.emplace_back("w:hSpace", twips(f.hSpace));
  if (f.vSpace > 0) a.emplace_back("w:vSpace", twips(f.vSpace));
  a.emplace_back("w:wrap", f.wrap);
  a.emplace_back("w:vAnchor", f.vAnchor);
  a.emplace_back("w:hAnchor", f.hAnchor);
  if (f.xAlign)
    a.emplace_back("w:xAlign", *f.xAlign);
  else
    a.emplace_back("w:x", twips(f.x));
  if (f.yAlign)
    a.emplace_back("w:yAlign", *f.yAlign);
  else
    a.emplace_back("w:y", twips(f.y));
  w.empty("w:framePr", a);
}

std::string hundredths(float v) { return num(scaled(v, -1584, 1584, 100)); }

std::string_view para_jc(doc::Align a) {
  switch (a) {
    case doc::Align::left:
      return "left";
    case doc::Align::center:
      return "center";
    case doc::Align::right:
      return "right";
    case doc::Align::justify:
      return "both";
    case doc::Align::distribute:
      return "distribute";
  }
  return "left";
}

}  // namespace

void ppr_inner(xml::W& w, const ParaProps& p, bool drop_cap, const std::optional<xml::Attrs>& num_change) {
  constexpr size_t kMaxTabs = 64;
  if (p.style) w.val("w:pStyle", *p.style);
  toggle(w, "w:keepNext", p.keepNext);
  toggle(w, "w:keepLines", p.keepLines);
  toggle(w, "w:pageBreakBefore", p.pageBreakBefore);
  if (drop_cap && p.dropCap && *p.dropCap > 0) {
    w.empty("w:framePr", {{"w:dropCap", "drop"},
                          {"w:lines", num(std::min<int>(*p.dropCap, 10))},
                          {"w:wrap", "around"},
                          {"w:vAnchor", "text"},
                          {"w:hAnchor", "text"}});
  } else if (p.frame) {
    frame(w, *p.frame);
  }
  toggle(w, "w:widowControl", p.widowControl);
  if (p.numbering) {
    w.open("w:numPr");
    w.val("w:ilvl", num(std::min<int>(p.numbering->level, 8)));
    w.val("w:numId", num(p.numbering->num));
    if (num_change) w.empty("w:numberingChange", *num_change);
    w.close("w:numPr");
  }
  toggle(w, "w:suppressLineNumbers", p.suppressLineNumbers);
  if (p.borders) borders(w, "w:pBdr", *p.borders, "w:between");
  if (p.shading) shading(w, *p.shading);
  if (p.tabs && !p.tabs->empty()) {
    w.open("w:tabs");
    for (size_t i = 0; i < p.tabs->size() && i < kMaxTabs; ++i) {
      const doc::TabStop& t = (*p.tabs)[i];
      xml::Attrs a{{"w:val", std::string(doc::enum_text(t.align))}};
      if (t.leader != doc::TabLeader::none) a.emplace_back("w:leader", std::string(doc::enum_text(t.leader)));
      a.emplace_back("w:pos", twips(t.pos));
      w.empty("w:tab", a);
    }
    w.close("w:tabs");
  }
  toggle(w, "w:suppressAutoHyphens", p.suppressHyphens);
  toggle(w, "w:kinsoku", p.kinsoku);
  toggle(w, "w:wordWrap", p.wordWrap);
  toggle(w, "w:overflowPunct", p.overflowPunct);
  toggle(w, "w:topLinePunct", p.topLinePunct);
  toggle(w, "w:autoSpaceDE", p.autoSpaceDE);
  toggle(w, "w:autoSpaceDN", p.autoSpaceDN);
  toggle(w, "w:bidi", p.bidi);
  toggle(w, "w:snapToGrid", p.snapToGrid);
  if (p.spaceBefore || p.spaceBeforeAuto || p.spaceAfter || p.spaceAfterAuto || p.lineSpacing) {
    xml::Attrs a;
    if (p.spaceBefore) a.emplace_back("w:before", twips(std::max(*p.spaceBefore, 0.0f)));
    if (p.spaceBeforeAuto) a.emplace_back("w:beforeAutospacing", *p.spaceBeforeAuto ? "1" : "0");
    if (p.spaceAfter) a.emplace_back("w:after", twips(std::max(*p.spaceAfter, 0.0f)));
    if (p.spaceAfterAuto) a.emplace_back("w:afterAutospacing", *p.spaceAfterAuto ? "1" : "0");
    if (p.lineSpacing) {
      const auto& ls = *p.lineSpacing;
      if (ls.rule == doc::LineRule::multiple) {
        a.emplace_back("w:line", num(scaled(ls.value, 0.06, 132, 240)));
        a.emplace_back("w:lineRule", "auto");
      } else {
        a.emplace_back("w:line", twips(std::fabs(ls.value)));
        a.emplace_back("w:lineRule", ls.rule == doc::LineRule::atLeast ? "atLeast" : "exact");
      }
    }
    w.empty("w:spacing", a);
  }
  if (p.indentLeft || p.indentRight || p.indentFirst || p.indentLeftChars || p.indentRightChars || p.indentFirstChars) {
    xml::Attrs a;
    if (p.indentLeftChars) a.emplace_back("w:leftChars", hundredths(*p.indentLeftChars));
    if (p.indentLeft) a.emplace_back("w:left", twips(*p.indentLeft));
    if (p.indentRightChars) a.emplace_back("w:rightChars", hundredths(*p.indentRightChars));
    if (p.indentRight) a.emplace_back("w:right", twips(*p.indentRight));
    if (p.indentFirstChars)
      a.emplace_back(std::signbit(*p.indentFirstChars) ? "w:hangingChars" : "w:firstLineChars",
                     hundredths(std::fabs(*p.indentFirstChars)));
    if (p.indentFirst)
      a.emplace_back(std::signbit(*p.indentFirst) ? "w:hanging" : "w:firstLine", twips(std::fabs(*p.indentFirst)));
    w.empty("w:ind", a);
  }
  toggle(w, "w:contextualSpacing", p.contextualSpacing);
  toggle(w, "w:mirrorIndents", p.mirrorIndents);
  if (p.align) w.val("w:jc", para_jc(*p.align));
  if (p.outlineLevel) w.val("w:outlineLvl", num(std::min<int>(*p.outlineLevel, 9)));
}

// ---- Tables, rows and cells ----

namespace {

std::string_view float_x(doc::FloatAlign a) {
  switch (a) {
    case doc::FloatAlign::start:
      return "left";
    case doc::FloatAlign::center:
      return "center";
    case doc::FloatAlign::end:
      return "right";
    case doc::FloatAlign::inside:
      return "inside";
    case doc::FloatAlign::outside:
      return "outside";
  }
  return "left";
}

std::string_view float_y(doc::FloatAlign a) {
  switch (a) {
    case doc::FloatAlign::start:
      return "top";
    case doc::FloatAlign::center:
      return "center";
    case doc::FloatAlign::end:
      return "bottom";
    case doc::FloatAlign::inside:
      return "inside";
    case doc::FloatAlign::outside:
      return "outside";
  }
  return "top";
}

void table_float(xml::W& w, const doc::TableFloat& f) {
  auto dist = [&](size_t i) { return twips_in(std::isfinite(f.dist[i]) ? f.dist[i] : 0, 0, 1584); };
  xml::Attrs a{{"w:leftFromText", dist(0)},
               {"w:rightFromText", dist(2)},
               {"w:topFromText", dist(1)},
               {"w:bottomFromText", dist(3)},
               {"w:vertAnchor", std::string(anchor_kind(f.vRel))},
               {"w:horzAnchor", std::string(anchor_kind(f.hRel))}};
  if (f.hAlign)
    a.emplace_back("w:tblpXSpec", std::string(float_x(*f.hAlign)));
  else
    a.emplace_back("w:tblpX", finite_twips(f.x));
  if (f.vAlign)
    a.emplace_back("w:tblpYSpec", std::string(float_y(*f.vAlign)));
  else
    a.emplace_back("w:tblpY", finite_twips(f.y));
  w.empty("w:tblpPr", a);
}

// Table width: the percentage wins; `always` writes "auto" when neither is set.
void table_width(xml::W& w, const doc::TableProps& p, bool always) {
  if (p.widthPct)
    width_el(w, "w:tblW", num(scaled(*p.widthPct, 0, 1000, 50)), "pct");
  else if (p.width)
    width_el(w, "w:tblW", twips(std::max(*p.width, 0.0f)), "dxa");
  else if (always)
    width_el(w, "w:tblW", "0", "auto");
}

// The children a table record shares with a row's exceptions.
void table_common(xml::W& w, const doc::TableProps& p) {
  if (p.align) w.val("w:jc", table_jc(*p.align));
  if (p.indent) width_el(w, "w:tblInd", twips(*p.indent), "dxa");
  if (p.borders) borders(w, "w:tblBorders", *p.borders, "w:insideH");
  if (p.shading) shading(w, *p.shading);
  if (p.fixed) w.empty("w:tblLayout", {{"w:type", "fixed"}});
  if (p.cellMargins) margins(w, "w:tblCellMar", *p.cellMargins);
}

void table_look(xml::W& w, const doc::TableLook& l) {
  uint32_t v = 0;
  if (l.headerRow) v |= 0x20;
  if (l.totalRow) v |= 0x40;
  if (l.firstColumn) v |= 0x80;
  if (l.lastColumn) v |= 0x100;
  if (!l.bandedRows) v |= 0x200;
  if (!l.bandedColumns) v |= 0x400;
  auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
  w.empty("w:tblLook", {{"w:val", fmt::format("{:04X}", v)},
                        {"w:firstRow", bit(l.headerRow)},
                        {"w:lastRow", bit(l.totalRow)},
                        {"w:firstColumn", bit(l.firstColumn)},
                        {"w:lastColumn", bit(l.lastColumn)},
                        {"w:noHBand", bit(!l.bandedRows)},
                        {"w:noVBand", bit(!l.bandedColumns)}});
}

}  // namespace

void tblpr_inner(xml::W& w, const doc::TableProps& p) {
  if (p.style) w.val("w:tblStyle", *p.style);
  if (p.float_) {
    table_float(w, *p.float_);
    if (!p.float_->overlap) w.val("w:tblOverlap", "never");
  }
  if (p.bidiVisual) w.empty("w:bidiVisual");
  table_width(w, p, true);
  table_common(w, p);
  table_look(w, p.look);
  if (p.caption) w.val("w:tblCaption", *p.caption);
  if (p.description) w.val("w:tblDescription", *p.description);
}

void tblpr(xml::W& w, const doc::TableProps& p, const std::optional<xml::Attrs>& change) {
  w.open("w:tblPr");
  tblpr_inner(w, p);
  if (change && p.fmtChange) {
    open_change(w, "w:tblPrChange", *change);
    w.open("w:tblPr");
    tblpr_inner(w, p.fmtChange->old);
    w.close("w:tblPr");
    w.close("w:tblPrChange");
  }
  w.close("w:tblPr");
}

void trpr_inner(xml::W& w, const doc::RowProps& p) {
  if (p.gridBefore) w.val("w:gridBefore", num(p.gridBefore));
  if (p.gridAfter) w.val("w:gridAfter", num(p.gridAfter));
  if (p.wBefore) width_el(w, "w:wBefore", twips(*p.wBefore), "dxa");
  if (p.wAfter) width_el(w, "w:wAfter", twips(*p.wAfter), "dxa");
  if (p.cantSplit) w.empty("w:cantSplit");
  if (p.height)
    w.empty("w:trHeight",
            {{"w:val", twips(std::fabs(*p.height))}, {"w:hRule", std::string(doc::enum_text(p.heightRule))}});
  if (p.header) w.empty("w:tblHeader");
}

void trpr(xml::W& w, const doc::RowProps& p, const std::optional<xml::Attrs>& change) {
  if (p.exceptions) {
    w.open("w:tblPrEx");
    table_width(w, *p.exceptions, false);
    table_common(w, *p.exceptions);
    w.close("w:tblPrEx");
  }
  bool with_change = change && p.fmtChange;
  if (!(p.gridBefore || p.gridAfter || p.wBefore || p.wAfter || p.height || p.header || p.cantSplit || with_change))
    return;
  w.open("w:trPr");
  trpr_inner(w, p);
  if (with_change) {
    open_change(w, "w:trPrChange", *change);
    w.open("w:trPr");
    trpr_inner(w, p.fmtChange->old);
    w.close("w:trPr");
    w.close("w:trPrChange");
  }
  w.close("w:trPr");
}

void tcpr_inner(xml::W& w, const doc::CellProps& p) {
  if (p.width)
    width_el(w, "w:tcW", twips(std::max(*p.width, 0.0f)), "dxa");
  else if (p.widthPct)
    width_el(w, "w:tcW", num(scaled(*p.widthPct, 0, 100, 50)), "pct");
  else
    width_el(w, "w:tcW", "0", "auto");
  if (p.span > 1) w.val("w:gridSpan", num(std::min<uint32_t>(p.span, 63)));
  if (p.vmerge == doc::VMerge::restart)
    w.val("w:vMerge", "restart");
  else if (p.vmerge == doc::VMerge::continue_)
    w.empty("w:vMerge");
  if (p.borders) borders(w, "w:tcBorders", *p.borders, "w:insideH");
  if (p.shading) shading(w, *p.shading);
  if (p.noWrap) w.empty("w:noWrap");
  if (p.margins) margins(w, "w:tcMar", *p.margins);
  if (p.textDirection != doc::TextDirection::horizontal || p.textDirectionSet) {
    std::string_view v = p.textDirection == doc::TextDirection::down ? "tbRl"
                         : p.textDirection == doc::TextDirection::up ? "btLr"
                                                                     : "lrTb";
    w.val("w:textDirection", v);
  }
  if (p.valign) w.val("w:vAlign", doc::enum_text(*p.valign));
  if (p.hideMark) w.empty("w:hideMark");
}

}  // namespace folimo::docx::write::props
