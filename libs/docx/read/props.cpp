#include "docx/read/props.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/numfmt.h"
#include "docx/read/drawing_color.h"
#include "docx/read/wordart.h"
#include "docx/units.h"

namespace folimo::docx::read {
namespace {

using doc::Rgb;
using xml::El;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<float> meas(const El& el, std::string_view attr, float divisor) {
  auto v = el.attr(attr);
  if (!v) return std::nullopt;
  return units::measure(*v, divisor);
}

std::optional<float> meas_val(const El& el, float divisor) { return meas(el, "w:val", divisor); }

std::optional<int64_t> int_attr(const El& el, std::string_view attr) {
  auto v = el.attr(attr);
  if (!v) return std::nullopt;
  return units::int_(*v);
}

float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

std::optional<std::string> id_attr(const PropCtx& ctx, const El& el) {
  auto v = el.attr("w:val");
  if (!v || v->empty()) return std::nullopt;
  return ctx.style_id(*v);
}

// Keeps the first `n` characters of a text.
std::string cut_chars(std::string_view s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    i = base::utf8::next_char_start(s, i);
    ++count;
  }
  return std::string(s.substr(0, i));
}

// Hue, saturation and lightness of a colour, each in 0..1.
void to_hsl(Rgb c, double& h, double& s, double& l) {
  double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = s = 0;
    return;
  }
  double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h /= 6;
}

std::optional<size_t> scheme_index(std::string_view v, const std::optional<std::array<size_t, 12>>& map) {
  static constexpr std::string_view kFixed[] = {"dark1", "light1", "dark2", "light2"};
  for (size_t i = 0; i < 4; ++i)
    if (v == kFixed[i]) return i;
  static constexpr std::string_view kMapped[] = {"text1",   "background1", "text2",     "background2",
                                                 "accent1", "accent2",     "accent3",   "accent4",
                                                 "accent5", "accent6",     "hyperlink", "followedHyperlink"};
  for (size_t i = 0; i < 12; ++i)
    if (v == kMapped[i]) return map ? (*map)[i] : i;
  return std::nullopt;
}

// A theme typeface named by an "asciiTheme"-like value.
std::string_view theme_face(const PropCtx& ctx, std::string_view v) {
  if (v.size() < 4) return ctx.minor_font;
  bool major = v.starts_with("major");
  bool bidi = v.ends_with("Bidi");
  if (major) return bidi ? ctx.major_font_cs : ctx.major_font;
  return bidi ? ctx.minor_font_cs : ctx.minor_font;
}

std::optional<std::string> short_text(std::optional<std::string_view> v, size_t max) {
  if (!v || v->empty() || v->size() > max) return std::nullopt;
  return std::string(*v);
}

// Sets `field` to the on/off value of `el`.
void on(std::optional<bool>& field, const El& el) { field = units::on_off(el); }

void read_fonts(const PropCtx& ctx, const El& el, doc::CharProps& c) {
  std::optional<std::string> font;
  auto take = [&](std::optional<std::string_view> v) {
    if (!font && v && !v->empty()) font = std::string(*v);
  };
  if (auto t = el.attr("w:asciiTheme")) take(theme_face(ctx, *t));
  take(el.attr("w:ascii"));
  if (auto t = el.attr("w:hAnsiTheme")) take(theme_face(ctx, *t));
  take(el.attr("w:hAnsi"));
  if (auto h = el.attr("w:hint")) {
    if (*h == "cs") take(el.attr("w:cs"));
    if (*h == "eastAsia") take(el.attr("w:eastAsia"));
  }
  c.font = font;
  c.fontCs = short_text(el.attr("w:cs"), 255);
  // Complex-script text keeps its theme face: without an explicit w:cs the
  // theme attribute names it.
  if (!c.fontCs) {
    if (auto t = el.attr("w:cstheme")) {
      std::string_view face = theme_face(ctx, *t);
      if (!face.empty() && face.size() <= 255) c.fontCs = std::string(face);
    }
  }
  c.fontEa = short_text(el.attr("w:eastAsia"), 255);
}

std::optional<doc::TextColor> text_color(const PropCtx& ctx, const El& el) {
  if (auto t = ctx.theme_color(el, "w:themeColor", "w:themeTint", "w:themeShade")) return doc::TextColor::of(*t);
  auto v = el.attr("w:val");
  if (!v) return std::nullopt;
  if (v->size() == 4 && (base::eq_ignore_ascii_case(*v, "auto"))) return doc::TextColor::Auto();
  if (auto c = Rgb::parse(*v)) return doc::TextColor::of(*c);
  return std::nullopt;
}

std::optional<float> sized(const El& el) {
  auto v = meas_val(el, 2);
  if (!v || !(*v > 0)) return std::nullopt;
  return clampf(*v, 1, 1638);
}

}  // namespace

// ---- Context ----

std::optional<Rgb> PropCtx::theme_color(const El& el, std::string_view color, std::string_view tint,
                                        std::string_view shade) const {
  auto name = el.attr(color);
  if (!name) return std::nullopt;
  auto idx = scheme_index(*name, color_map);
  if (!idx || *idx >= theme_colors.size()) return std::nullopt;
  Rgb c = theme_colors[*idx];
  auto adjust = [&](std::string_view attr, bool is_tint) {
    auto v = el.attr(attr);
    if (!v) return;
    auto n = props::hex_value(*v, 16);
    if (!n || *n > 255) return;
    double t = static_cast<double>(*n) / 255.0;
    double h, s, l;
    to_hsl(c, h, s, l);
    l = is_tint ? l * t + (1 - t) : l * t;
    c = drawing_color::from_hsl(h, s, std::clamp(l, 0.0, 1.0));
  };
  adjust(tint, true);
  adjust(shade, false);
  return c;
}

std::optional<Rgb> PropCtx::shd_fill(const El& shd) const {
  if (auto t = theme_color(shd, "w:themeFill", "w:themeFillTint", "w:themeFillShade")) return t;
  auto val = shd.attr("w:val");
  bool solid = val && *val == "solid";
  auto fill = shd.attr("w:fill");
  std::optional<Rgb> fill_rgb = fill ? Rgb::parse(*fill) : std::nullopt;
  if (solid && !fill_rgb)
    if (auto t = theme_color(shd, "w:themeColor", "w:themeTint", "w:themeShade")) return t;
  if (fill_rgb) return fill_rgb;
  if (solid) {
    auto col = shd.attr("w:color");
    return col ? Rgb::parse(*col) : std::nullopt;
  }
  return std::nullopt;
}

std::string PropCtx::style_id(std::string_view id) const {
  auto it = style_ids.find(std::string(id));
  return it != style_ids.end() ? it->second : std::string(id);
}

// ---- Run properties ----

// ---- Text effects ----

namespace {

// An EMU length in points, 0 when it does not read, clamped to 0..2000.
float emu_len(const El& e, std::string_view attr) {
  auto v = meas(e, attr, 12700);
  return clampf(v && std::isfinite(*v) ? *v : 0, 0, 2000);
}

// An integer attribute in thousandths of a percent as a percentage; `dflt`
// when absent or unusable.
float thousandths(const El& e, std::string_view attr, float dflt) {
  auto v = int_attr(e, attr);
  if (!v) return dflt;
  return static_cast<float>(std::clamp<int64_t>(*v, 0, 100000)) / 1000.0f;
}

constexpr float kDefaultEffectAlpha = 60;
constexpr int64_t kFullCircle = 21600000;
constexpr float kMaxGlow = 150;

// The text-effect elements of w:rPr: each fills one member, replacing an
// earlier one.
void read_effect(const PropCtx& ctx, const El& e, doc::TextEffects& fx) {
  const std::string& n = e.name;
  const auto& colors = ctx.drawing_colors;
  if (n == "w14:glow") {
    doc::Glow g{Rgb{0x15, 0x60, 0x82}, 0, kDefaultEffectAlpha};
    if (auto c = wordart::color(e, colors)) {
      g.color = c->color;
      g.transparency = std::isfinite(c->transparency) ? clampf(c->transparency, 0, 100) : kDefaultEffectAlpha;
    }
    g.size = std::min(emu_len(e, "w14:rad"), kMaxGlow);
    if (g.size > 0)
      fx.glow = g;
    else
      fx.glow.reset();
  } else if (n == "w14:shadow") {
    doc::Shadow sh;
    sh.transparency = kDefaultEffectAlpha;
    if (auto c = wordart::color(e, colors)) {
      sh.color = c->color;
      sh.transparency = c->transparency;
    }
    sh.blur = emu_len(e, "w14:blurRad");
    sh.distance = emu_len(e, "w14:dist");
    int64_t dir = int_attr(e, "w14:dir").value_or(0);
    dir %= kFullCircle;
    if (dir < 0) dir += kFullCircle;
    sh.angle = static_cast<float>(dir) / 60000.0f;
    sh.rotWithShape = false;
    fx.shadow = sh.sanitized();
  } else if (n == "w14:reflection") {
    float start = thousandths(e, "w14:stA", 50);
    doc::Reflection r;
    r.transparency = 100 - start;
    r.size = thousandths(e, "w14:endPos", 50);
    r.distance = emu_len(e, "w14:dist");
    r.blur = emu_len(e, "w14:blurRad");
    fx.reflection = r;
  } else if (n == "w14:textOutline") {
    doc::TextOutline o;
    o.color = Rgb{};
    for (const El* c : e.els()) {
      if (c->name == "w14:noFill") {
        o.color.reset();
      } else if (c->name == "w14:solidFill" || c->name == "w14:gradFill") {
        o.color.reset();
        if (auto f = wordart::fill(*c, colors)) {
          if (auto* solid = std::get_if<doc::TextFillSolid>(&f->v)) {
            o.color = solid->color;
            o.transparency = solid->transparency;
          } else if (std::holds_alternative<doc::TextFillGradient>(f->v)) {
            o.color = f->main_color();
          }
        }
      } else {
        continue;
      }
      break;
    }
    o.width = emu_len(e, "w14:w");
    fx.outline = o;
  } else if (n == "w14:textFill") {
    auto f = wordart::fill(e, colors);
    if (f)
      fx.fill = std::move(*f);
    else
      fx.fill.reset();
  }
}

}  // namespace

doc::CharProps PropCtx::rpr(const El& rpr) const {
  doc::CharProps c;
  for (const auto& node : rpr.children) {
    const El* e = node.el();
    if (!e) continue;
    const std::string& n = e->name;
    if (n == "w:rStyle")
      c.style = id_attr(*this, *e);
    else if (n == "w:rFonts")
      read_fonts(*this, *e, c);
    else if (n == "w:b")
      on(c.bold, *e);
    else if (n == "w:bCs")
      on(c.boldCs, *e);
    else if (n == "w:i")
      on(c.italic, *e);
    else if (n == "w:iCs")
      on(c.italicCs, *e);
    else if (n == "w:caps")
      on(c.caps, *e);
    else if (n == "w:smallCaps")
      on(c.smallCaps, *e);
    else if (n == "w:strike")
      on(c.strike, *e);
    else if (n == "w:dstrike")
      on(c.doubleStrike, *e);
    else if (n == "w:outline")
      on(c.outline, *e);
    else if (n == "w:shadow")
      on(c.shadow, *e);
    else if (n == "w:emboss")
      on(c.emboss, *e);
    else if (n == "w:imprint")
      on(c.engrave, *e);
    else if (n == "w:vanish")
      on(c.hidden, *e);
    else if (n == "w:noProof")
      on(c.noProof, *e);
    else if (n == "w:rtl")
      on(c.rtl, *e);
    else if (n == "w:cs")
      on(c.cs, *e);
    else if (n == "w:sz")
      c.size = sized(*e);
    else if (n == "w:szCs")
      c.sizeCs = sized(*e);
    else if (n == "w:kern") {
      auto v = meas_val(*e, 2);
      c.kern = v ? std::optional(clampf(*v, 0, 1638)) : std::nullopt;
    } else if (n == "w:spacing") {
      auto v = meas_val(*e, 20);
      c.spacing = v ? std::optional(clampf(*v, -1584, 1584)) : std::nullopt;
    } else if (n == "w:position") {
      auto v = meas_val(*e, 2);
      c.position = v ? std::optional(clampf(*v, -1584, 1584)) : std::nullopt;
    } else if (n == "w:w") {
      auto raw = e->attr("w:val");
      std::optional<float> v;
      if (raw) {
        std::string_view t = *raw;
        while (!t.empty() && t.back() == '%') t.remove_suffix(1);
        v = units::measure(t, 1);
      }
      c.scale = v ? std::optional(clampf(*v, 1, 600)) : std::nullopt;
    } else if (n == "w:color")
      c.color = text_color(*this, *e);
    else if (n == "w:u") {
      auto v = e->attr("w:val");
      c.underline = v ? doc::underline_from_ooxml(*v) : doc::Underline::single;
      if (auto t = theme_color(*e, "w:themeColor", "w:themeTint", "w:themeShade"))
        c.underlineColor = t;
      else {
        auto col = e->attr("w:color");
        c.underlineColor = col ? Rgb::parse(*col) : std::nullopt;
      }
    } else if (n == "w:highlight") {
      auto v = e->attr("w:val");
      c.highlight = v ? std::optional(doc::highlight_from_ooxml(*v)) : std::nullopt;
    } else if (n == "w:vertAlign") {
      auto v = e->attr("w:val");
      if (!v)
        c.vertAlign.reset();
      else
        c.vertAlign = *v == "superscript" ? doc::VertAlign::superscript
                      : *v == "subscript" ? doc::VertAlign::subscript
                                          : doc::VertAlign::baseline;
    } else if (n == "w:shd")
      c.shading = shd_fill(*e);
    else if (n == "w:bdr")
      c.border = props::border(*e);
    else if (n == "w:lang") {
      c.lang = short_text(e->attr("w:val"), 63);
      c.langBidi = short_text(e->attr("w:bidi"), 63);
    } else if (n.starts_with("w14:")) {
      if (!c.textEffects) c.textEffects.emplace();
      read_effect(*this, *e, *c.textEffects);
      if (*c.textEffects == doc::TextEffects{}) c.textEffects.reset();
    }
  }
  return c;
}

// ---- Paragraph properties ----

namespace {

void read_ind(const El& e, doc::ParaProps& p) {
  auto first_of = [&](std::string_view a, std::string_view b) {
    auto v = meas(e, a, 20);
    return v ? v : meas(e, b, 20);
  };
  if (auto v = first_of("w:left", "w:start")) p.indentLeft = v;
  if (auto v = first_of("w:right", "w:end")) p.indentRight = v;
  if (auto h = meas(e, "w:hanging", 20))
    p.indentFirst = -*h;
  else if (auto f = meas(e, "w:firstLine", 20))
    p.indentFirst = f;
  auto chars = [&](std::string_view a) -> std::optional<float> {
    auto v = int_attr(e, a);
    if (!v) return std::nullopt;
    return static_cast<float>(std::clamp<int64_t>(*v, -158400, 158400)) / 100.0f;
  };
  auto chars2 = [&](std::string_view a, std::string_view b) {
    auto v = chars(a);
    return v ? v : chars(b);
  };
  if (auto v = chars2("w:leftChars", "w:startChars")) p.indentLeftChars = v;
  if (auto v = chars2("w:rightChars", "w:endChars")) p.indentRightChars = v;
  auto hc = chars("w:hangingChars");
  auto fc = chars("w:firstLineChars");
  if (hc && !(*hc == 0 && fc))
    p.indentFirstChars = -*hc;
  else if (fc)
    p.indentFirstChars = fc;
}

bool strict_true(std::string_view v) {
  v = trim(v);
  return v == "true" || v == "on" || v == "1";
}

void read_spacing(const El& e, doc::ParaProps& p) {
  if (auto v = meas(e, "w:before", 20)) p.spaceBefore = std::max(*v, 0.0f);
  if (auto v = meas(e, "w:after", 20)) p.spaceAfter = std::max(*v, 0.0f);
  if (auto v = e.attr("w:beforeAutospacing")) p.spaceBeforeAuto = strict_true(*v);
  if (auto v = e.attr("w:afterAutospacing")) p.spaceAfterAuto = strict_true(*v);
  if (auto line = e.attr("w:line")) {
    auto v = units::measure(*line, 1);
    if (!v) {
      p.lineSpacing.reset();
      return;
    }
    std::string rule = std::string(e.attr("w:lineRule").value_or("auto"));
    for (auto& ch : rule) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    float a = std::fabs(*v);
    if (rule == "atleast")
      p.lineSpacing = doc::LineSpacing{doc::LineRule::atLeast, a / 20};
    else if (rule == "exact")
      p.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, a / 20};
    else
      p.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, clampf(a / 240, 0.06f, 132)};
  }
}

void read_numpr(const El& e, doc::ParaProps& p) {
  std::optional<uint32_t> id;
  std::optional<uint8_t> lvl;
  if (const El* n = e.child("w:numId"))
    if (auto v = int_attr(*n, "w:val")) id = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 4294967295));
  if (const El* l = e.child("w:ilvl"))
    if (auto v = int_attr(*l, "w:val")) lvl = static_cast<uint8_t>(std::clamp<int64_t>(*v, 0, 8));
  if (id)
    p.numbering = doc::NumRef{*id, lvl.value_or(0)};
  else if (lvl)
    p.numbering = doc::NumRef{kLevelOnlyList, *lvl};
}

void read_frame(const El& e, doc::ParaProps& p) {
  auto dc = e.attr("w:dropCap");
  if (dc && (*dc == "drop" || *dc == "margin")) {
    auto lines = int_attr(e, "w:lines");
    p.dropCap = static_cast<uint8_t>(lines ? std::clamp<int64_t>(*lines, 1, 10) : 3);
    return;
  }
  doc::TextFrame f;
  if (auto w = meas(e, "w:w", 20)) {
    float v = clampf(*w, -1584, 1584);
    if (v > 0) f.w = v;
  }
  if (auto h = meas(e, "w:h", 20)) {
    float v = std::min(std::fabs(*h), 1584.0f);
    if (v > 0) f.h = v;
  }
  f.hExact = e.attr("w:hRule") == std::optional<std::string_view>("exact");
  f.x = clampf(meas(e, "w:x", 20).value_or(0), -1584, 1584);
  f.y = clampf(meas(e, "w:y", 20).value_or(0), -1584, 1584);
  auto pick = [&](std::string_view attr, std::initializer_list<std::string_view> ok) -> std::optional<std::string> {
    auto v = e.attr(attr);
    if (!v) return std::nullopt;
    for (auto o : ok)
      if (*v == o) return std::string(o);
    return std::nullopt;
  };
  f.xAlign = pick("w:xAlign", {"left", "right", "center", "inside", "outside"});
  f.yAlign = pick("w:yAlign", {"top", "center", "bottom", "inside", "outside"});
  f.hAnchor = pick("w:hAnchor", {"margin", "text", "page"}).value_or("page");
  f.vAnchor = pick("w:vAnchor", {"margin", "text", "page"}).value_or("page");
  f.wrap = pick("w:wrap", {"auto", "none", "tight", "around", "through", "notBeside"}).value_or("auto");
  f.hSpace = clampf(meas(e, "w:hSpace", 20).value_or(0), 0, 1584);
  f.vSpace = clampf(meas(e, "w:vSpace", 20).value_or(0), 0, 1584);
  p.frame = f;
}

}  // namespace

std::pair<doc::ParaProps, doc::CharProps> PropCtx::ppr(const El& ppr) const {
  doc::ParaProps p;
  doc::CharProps mark;
  for (const auto& node : ppr.children) {
    const El* e = node.el();
    if (!e) continue;
    const std::string& n = e->name;
    if (n == "w:pStyle")
      p.style = id_attr(*this, *e);
    else if (n == "w:jc") {
      auto v = e->attr("w:val");
      p.align = v ? std::optional(props::align(*v)) : std::nullopt;
    } else if (n == "w:ind")
      read_ind(*e, p);
    else if (n == "w:spacing")
      read_spacing(*e, p);
    else if (n == "w:keepNext")
      on(p.keepNext, *e);
    else if (n == "w:keepLines")
      on(p.keepLines, *e);
    else if (n == "w:pageBreakBefore")
      on(p.pageBreakBefore, *e);
    else if (n == "w:widowControl")
      on(p.widowControl, *e);
    else if (n == "w:contextualSpacing")
      on(p.contextualSpacing, *e);
    else if (n == "w:mirrorIndents")
      on(p.mirrorIndents, *e);
    else if (n == "w:suppressAutoHyphens")
      on(p.suppressHyphens, *e);
    else if (n == "w:suppressLineNumbers")
      on(p.suppressLineNumbers, *e);
    else if (n == "w:bidi")
      on(p.bidi, *e);
    else if (n == "w:kinsoku")
      on(p.kinsoku, *e);
    else if (n == "w:wordWrap")
      on(p.wordWrap, *e);
    else if (n == "w:overflowPunct")
      on(p.overflowPunct, *e);
    else if (n == "w:topLinePunct")
      on(p.topLinePunct, *e);
    else if (n == "w:autoSpaceDE")
      on(p.autoSpaceDE, *e);
    else if (n == "w:autoSpaceDN")
      on(p.autoSpaceDN, *e);
    else if (n == "w:snapToGrid")
      on(p.snapToGrid, *e);
    else if (n == "w:outlineLvl") {
      auto v = int_attr(*e, "w:val");
      p.outlineLevel = v ? std::optional(static_cast<uint8_t>(std::clamp<int64_t>(*v, 0, 9))) : std::nullopt;
    } else if (n == "w:numPr")
      read_numpr(*e, p);
    else if (n == "w:tabs") {
      std::vector<doc::TabStop> tabs;
      size_t seen = 0;
      for (const El* t : e->children_named("w:tab")) {
        if (seen++ >= 64) break;
        if (auto s = props::tab_stop(*t)) tabs.push_back(*s);
      }
      p.tabs = std::move(tabs);
    } else if (n == "w:shd")
      p.shading = shd_fill(*e);
    else if (n == "w:pBdr")
      p.borders = props::borders(*e);
    else if (n == "w:framePr")
      read_frame(*e, p);
    else if (n == "w:rPr")
      mark = rpr(*e);
  }
  return {std::move(p), std::move(mark)};
}

// ---- Tables, rows and cells ----

namespace props {

std::optional<uint64_t> hex_value(std::string_view text, size_t max_digits) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  while (i + 1 < t.size() && t[i] == '0') ++i;  // leading zeros do not count
  if (t.size() - i > max_digits) return std::nullopt;
  uint64_t v = 0;
  for (char ch : t) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return std::nullopt;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  return v;
}

doc::Align align(std::string_view v) {
  if (v == "center") return doc::Align::center;
  if (v == "right" || v == "end") return doc::Align::right;
  if (v == "both" || v == "justify" || v == "lowKashida" || v == "mediumKashida" || v == "highKashida")
    return doc::Align::justify;
  if (v == "distribute" || v == "thaiDistribute") return doc::Align::distribute;
  return doc::Align::left;
}

doc::Border border(const El& el) {
  doc::Border b;
  b.style = doc::border_style_from_ooxml(el.attr("w:val").value_or("single"));
  b.width = clampf(meas(el, "w:sz", 8).value_or(0.5f), 0, 12);
  auto c = el.attr("w:color");
  b.color = c ? Rgb::parse(*c) : std::nullopt;
  b.space = clampf(meas(el, "w:space", 1).value_or(0), 0, 31);
  return b;
}

doc::Borders borders(const El& el) {
  doc::Borders out;
  for (const El* c : el.els()) {
    std::string_view local = c->name;
    if (auto p = local.rfind(':'); p != std::string_view::npos) local.remove_prefix(p + 1);
    std::optional<doc::Border>* slot = nullptr;
    if (local == "top")
      slot = &out.top;
    else if (local == "left" || local == "start")
      slot = &out.left;
    else if (local == "bottom")
      slot = &out.bottom;
    else if (local == "right" || local == "end")
      slot = &out.right;
    else if (local == "between" || local == "insideH")
      slot = &out.between;
    else if (local == "insideV")
      slot = &out.inside_v;
    if (slot) *slot = border(*c);
  }
  return out;
}

std::array<float, 4> margins(const El& el) {
  auto w = [&](std::string_view a, std::string_view b) {
    const El* c = el.child(a);
    if (!c && !b.empty()) c = el.child(b);
    if (!c) return 0.0f;
    return clampf(meas(*c, "w:w", 20).value_or(0), 0, 1584);
  };
  return {w("w:top", ""), w("w:left", "w:start"), w("w:bottom", ""), w("w:right", "w:end")};
}

std::optional<doc::TabStop> tab_stop(const El& el) {
  auto pos = meas(el, "w:pos", 20);
  if (!pos) return std::nullopt;
  doc::TabStop t;
  t.pos = *pos;
  std::string_view v = el.attr("w:val").value_or("left");
  t.align = v == "center"                ? doc::TabAlign::center
            : v == "right" || v == "end" ? doc::TabAlign::right
            : v == "decimal"             ? doc::TabAlign::decimal
            : v == "bar"                 ? doc::TabAlign::bar
            : v == "clear"               ? doc::TabAlign::clear
                                         : doc::TabAlign::left;
  std::string_view l = el.attr("w:leader").value_or("none");
  t.leader = l == "dot"                          ? doc::TabLeader::dot
             : l == "hyphen"                     ? doc::TabLeader::hyphen
             : l == "underscore" || l == "heavy" ? doc::TabLeader::underscore
             : l == "middleDot"                  ? doc::TabLeader::middleDot
                                                 : doc::TabLeader::none;
  return t;
}

doc::RowProps trpr(const El& el) {
  doc::RowProps r;
  for (const El* e : el.els()) {
    const std::string& n = e->name;
    if (n == "w:trHeight") {
      auto v = meas_val(*e, 20);
      r.height = v ? std::optional(std::fabs(*v)) : std::nullopt;
      std::string rule(e->attr("w:hRule").value_or(""));
      for (auto& ch : rule) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      r.heightRule = rule == "auto"    ? doc::HeightRule::auto_
                     : rule == "exact" ? doc::HeightRule::exact
                                       : doc::HeightRule::atLeast;
    } else if (n == "w:tblHeader")
      r.header = units::on_off(*e);
    else if (n == "w:cantSplit")
      r.cantSplit = units::on_off(*e);
    else if (n == "w:gridBefore" || n == "w:gridAfter") {
      auto v = int_attr(*e, "w:val");
      uint32_t g = v ? static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 63)) : 0;
      (n == "w:gridBefore" ? r.gridBefore : r.gridAfter) = g;
    } else if (n == "w:wBefore" || n == "w:wAfter") {
      auto type = e->attr("w:type");
      std::optional<float> w;
      if (!type || *type == "dxa") {
        w = meas(*e, "w:w", 20);
        if (w && *w < 0) w.reset();
      }
      (n == "w:wBefore" ? r.wBefore : r.wAfter) = w;
    }
  }
  return r;
}

}  // namespace props

doc::TableProps PropCtx::tblpr(const El& el) const {
  doc::TableProps t;
  t.look = doc::TableLook{true, false, true, true, false, false};
  for (const El* e : el.els()) {
    const std::string& n = e->name;
    if (n == "w:tblStyle")
      t.style = id_attr(*this, *e);
    else if (n == "w:tblW") {
      std::string_view type = e->attr("w:type").value_or("dxa");
      std::string_view w = e->attr("w:w").value_or("0");
      if (type == "auto" || type == "nil") continue;
      if (type == "pct") {
        bool pct = !w.empty() && w.back() == '%';
        if (pct) w.remove_suffix(1);
        auto v = units::measure(w, pct ? 1 : 50);
        float c = v ? clampf(*v, 0, 1000) : 0;
        t.widthPct = c > 0 ? std::optional(c) : std::nullopt;
      } else {
        auto v = units::measure(w, 20);
        if (v && *v > 0) t.width = v;
      }
    } else if (n == "w:jc") {
      auto v = e->attr("w:val");
      t.align = v ? std::optional(props::align(*v)) : std::nullopt;
    } else if (n == "w:tblInd")
      t.indent = meas(*e, "w:w", 20);
    else if (n == "w:tblBorders")
      t.borders = props::borders(*e);
    else if (n == "w:shd")
      t.shading = shd_fill(*e);
    else if (n == "w:tblLayout")
      t.fixed = e->attr("w:type") == std::optional<std::string_view>("fixed");
    else if (n == "w:tblCellMar")
      t.cellMargins = props::margins(*e);
    else if (n == "w:tblLook") {
      doc::TableLook l{true, false, true, true, false, false};
      if (auto v = e->attr("w:val")) {
        uint64_t bits = props::hex_value(*v, 8).value_or(0x04A0);
        l.headerRow = bits & 0x20;
        l.totalRow = bits & 0x40;
        l.firstColumn = bits & 0x80;
        l.lastColumn = bits & 0x100;
        l.bandedRows = !(bits & 0x200);
        l.bandedColumns = !(bits & 0x400);
      }
      auto flag = [&](std::string_view a, bool& f, bool inverted) {
        auto v = e->attr(a);
        if (!v) return;
        bool on = !(*v == "false" || *v == "off" || *v == "0");
        f = inverted ? !on : on;
      };
      flag("w:firstRow", l.headerRow, false);
      flag("w:lastRow", l.totalRow, false);
      flag("w:firstColumn", l.firstColumn, false);
      flag("w:lastColumn", l.lastColumn, false);
      flag("w:noHBand", l.bandedRows, true);
      flag("w:noVBand", l.bandedColumns, true);
      t.look = l;
    } else if (n == "w:tblpPr") {
      doc::TableFloat f;
      std::string_view h = e->attr("w:horzAnchor").value_or("");
      f.hRel = h == "margin" ? doc::Anchor::margin : h == "page" ? doc::Anchor::page : doc::Anchor::column;
      std::string_view v = e->attr("w:vertAnchor").value_or("");
      f.vRel = v == "margin" ? doc::Anchor::margin : v == "page" ? doc::Anchor::page : doc::Anchor::paragraph;
      f.x = clampf(meas(*e, "w:tblpX", 20).value_or(0), -31680, 31680);
      f.y = clampf(meas(*e, "w:tblpY", 20).value_or(0), -31680, 31680);
      if (auto a = e->attr("w:tblpXSpec")) f.hAlign = doc::float_align_from_ooxml(*a);
      if (auto a = e->attr("w:tblpYSpec")) f.vAlign = doc::float_align_from_ooxml(*a);
      static constexpr std::string_view kDist[] = {"w:leftFromText", "w:topFromText", "w:rightFromText",
                                                   "w:bottomFromText"};
      for (size_t i = 0; i < 4; ++i) f.dist[i] = clampf(meas(*e, kDist[i], 20).value_or(0), 0, 1584);
      f.overlap = true;
      t.float_ = f;
    } else if (n == "w:tblOverlap") {
      if (t.float_) t.float_->overlap = e->attr("w:val") != std::optional<std::string_view>("never");
    } else if (n == "w:bidiVisual")
      t.bidiVisual = units::on_off(*e);
    else if (n == "w:tblCaption" || n == "w:tblDescription") {
      auto v = e->attr("w:val");
      auto text = v ? std::optional(cut_chars(*v, 10000)) : std::nullopt;
      (n == "w:tblCaption" ? t.caption : t.description) = text;
    }
  }
  return t;
}

std::pair<doc::CellProps, bool> PropCtx::tcpr(const El& el) const {
  doc::CellProps c;
  bool hmerge = false;
  for (const El* e : el.els()) {
    const std::string& n = e->name;
    if (n == "w:tcW") {
      auto type = e->attr("w:type");
      if (!type || *type == "dxa") {
        auto v = meas(*e, "w:w", 20);
        c.width = v && *v > 0 ? v : std::nullopt;
      } else if (*type == "pct") {
        std::string_view w = e->attr("w:w").value_or("0");
        bool pct = !w.empty() && w.back() == '%';
        if (pct) w.remove_suffix(1);
        auto v = units::measure(w, pct ? 1 : 50);
        float x = v ? clampf(*v, 0, 100) : 0;
        if (x > 0) c.widthPct = x;
      }
    } else if (n == "w:gridSpan") {
      auto v = int_attr(*e, "w:val");
      c.span = v && *v > 0 ? static_cast<uint32_t>(std::min<int64_t>(*v, 63)) : 1;
    } else if (n == "w:vMerge")
      c.vmerge = e->attr("w:val") == std::optional<std::string_view>("restart") ? doc::VMerge::restart
                                                                                : doc::VMerge::continue_;
    else if (n == "w:hMerge")
      hmerge = e->attr("w:val") != std::optional<std::string_view>("restart");
    else if (n == "w:tcBorders")
      c.borders = props::borders(*e);
    else if (n == "w:shd")
      c.shading = shd_fill(*e);
    else if (n == "w:noWrap")
      c.noWrap = units::on_off(*e);
    else if (n == "w:hideMark")
      c.hideMark = units::on_off(*e);
    else if (n == "w:tcMar")
      c.margins = props::margins(*e);
    else if (n == "w:textDirection") {
      auto v = e->attr("w:val");
      c.textDirection = doc::text_direction_from_ooxml(v.value_or(""));
      c.textDirectionSet = v == std::optional<std::string_view>("lrTb");
    } else if (n == "w:vAlign") {
      auto v = e->attr("w:val").value_or("");
      c.valign = v == "center" ? doc::VAlign::center : v == "bottom" ? doc::VAlign::bottom : doc::VAlign::top;
    }
  }
  return {std::move(c), hmerge};
}

// ---- Sections ----

namespace props {

doc::NoteProps note_pr(const El& el, bool read_format) {
  doc::NoteProps n;
  if (const El* p = el.child("w:pos")) {
    auto v = p->attr("w:val").value_or("");
    if (v == "pageBottom") n.pos = doc::NotePos::pageBottom;
    if (v == "beneathText") n.pos = doc::NotePos::beneathText;
    if (v == "sectEnd") n.pos = doc::NotePos::sectEnd;
    if (v == "docEnd") n.pos = doc::NotePos::docEnd;
  }
  if (read_format)
    if (const El* f = el.child("w:numFmt"))
      if (auto v = f->attr("w:val")) n.numFmt = doc::num_format_from_ooxml(*v);
  if (const El* s = el.child("w:numStart"))
    if (auto v = int_attr(*s, "w:val")) n.numStart = static_cast<uint32_t>(std::clamp<int64_t>(*v, 1, 32767));
  if (const El* r = el.child("w:numRestart")) {
    auto v = r->attr("w:val").value_or("");
    if (v == "continuous") n.numRestart = doc::NoteRestart::continuous;
    if (v == "eachSect") n.numRestart = doc::NoteRestart::eachSect;
    if (v == "eachPage") n.numRestart = doc::NoteRestart::eachPage;
  }
  return n;
}

std::pair<doc::SectionProps, std::vector<HfRef>> sectpr(const El& el) {
  doc::SectionProps s;
  std::vector<HfRef> refs;
  for (const El* e : el.els()) {
    const std::string& n = e->name;
    if (n == "w:headerReference" || n == "w:footerReference") {
      auto id = e->attr("r:id");
      if (!id) continue;
      refs.push_back(
          HfRef{std::string(e->attr("w:type").value_or("default")), std::string(*id), n == "w:footerReference"});
    } else if (n == "w:type") {
      auto v = e->attr("w:val").value_or("");
      s.start = v == "continuous"   ? doc::SectionStart::continuous
                : v == "evenPage"   ? doc::SectionStart::evenPage
                : v == "oddPage"    ? doc::SectionStart::oddPage
                : v == "nextColumn" ? doc::SectionStart::nextColumn
                                    : doc::SectionStart::nextPage;
    } else if (n == "w:pgSz") {
      if (auto w = meas(*e, "w:w", 20); w && *w >= 36) s.pageW = *w;
      if (auto h = meas(*e, "w:h", 20); h && *h >= 36) s.pageH = *h;
      if (auto o = e->attr("w:orient"))
        s.landscape = *o == "landscape";
      else
        s.landscape = s.pageW > s.pageH;
    } else if (n == "w:pgMar") {
      auto m = [&](std::string_view a, float& f) {
        if (auto v = meas(*e, a, 20)) f = std::fabs(*v);
      };
      m("w:top", s.marginTop);
      m("w:bottom", s.marginBottom);
      m("w:left", s.marginLeft);
      m("w:right", s.marginRight);
      if (auto v = meas(*e, "w:left", 20); !v)
        if (auto st = meas(*e, "w:start", 20)) s.marginLeft = std::fabs(*st);
      if (auto v = meas(*e, "w:right", 20); !v)
        if (auto en = meas(*e, "w:end", 20)) s.marginRight = std::fabs(*en);
      m("w:header", s.header);
      m("w:footer", s.footer);
      m("w:gutter", s.gutter);
    } else if (n == "w:cols") {
      doc::Columns c;
      if (auto v = int_attr(*e, "w:num")) c.count = static_cast<uint32_t>(std::clamp<int64_t>(*v, 1, 45));
      if (auto v = meas(*e, "w:space", 20)) c.space = clampf(*v, 0, 1584);
      if (auto v = e->attr("w:sep")) c.separator = !(*v == "0" || *v == "false" || *v == "off");
      auto eq = e->attr("w:equalWidth");
      if (eq && (*eq == "0" || *eq == "false" || *eq == "off")) {
        for (const El* col : e->children_named("w:col")) {
          if (c.widths.size() >= 45) break;
          float w = clampf(meas(*col, "w:w", 20).value_or(0), 0, 14400);
          float sp = clampf(meas(*col, "w:space", 20).value_or(0), 0, 1584);
          c.widths.emplace_back(w, sp);
        }
        if (!c.widths.empty()) c.count = static_cast<uint32_t>(c.widths.size());
      }
      s.columns = std::move(c);
    } else if (n == "w:bidi")
      s.rtl = units::on_off(*e);
    else if (n == "w:vAlign") {
      auto v = e->attr("w:val").value_or("");
      s.valign = v == "center"   ? doc::PageVAlign::center
                 : v == "both"   ? doc::PageVAlign::justify
                 : v == "bottom" ? doc::PageVAlign::bottom
                                 : doc::PageVAlign::top;
    } else if (n == "w:titlePg")
      s.titlePage = units::on_off(*e);
    else if (n == "w:docGrid") {
      doc::DocGrid g;
      if (auto t = e->attr("w:type")) g.type = doc::doc_grid_type_from_ooxml(*t).value_or(doc::DocGridType::default_);
      if (auto v = meas(*e, "w:linePitch", 20); v && *v > 0) g.linePitch = std::min(*v, 1584.0f);
      if (auto v = int_attr(*e, "w:charSpace"))
        g.charSpace = static_cast<int32_t>(std::clamp<int64_t>(*v, -6488064, 6488064));
      s.docGrid = g;
    } else if (n == "w:formProt")
      s.formProt = units::on_off(*e);
    else if (n == "w:pgNumType") {
      if (auto v = int_attr(*e, "w:start"))
        s.pageNumStart = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 4294967295));
      if (auto f = e->attr("w:fmt")) s.pageNumFormat = doc::num_format_from_ooxml(*f);
      s.pageNumSet = s.pageNumFormat == doc::NumFormat::decimal && !s.pageNumStart;
    } else if (n == "w:lnNumType") {
      doc::LineNumbering l;
      if (auto v = int_attr(*e, "w:countBy")) l.countBy = static_cast<uint32_t>(std::clamp<int64_t>(*v, 1, 100));
      if (auto v = int_attr(*e, "w:start")) l.start = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 32767)) + 1;
      if (auto v = meas(*e, "w:distance", 20)) l.distance = std::max(*v, 0.0f);
      auto r = e->attr("w:restart").value_or("");
      l.restart = r == "newSection"   ? doc::LineNumberRestart::section
                  : r == "continuous" ? doc::LineNumberRestart::continuous
                                      : doc::LineNumberRestart::page;
      s.lineNumbers = l;
    } else if (n == "w:pgBorders") {
      s.pageBorders = borders(*e);
      s.pgOffsetFrom = e->attr("w:offsetFrom") == std::optional<std::string_view>("page") ? doc::PageBorderOffset::page
                                                                                          : doc::PageBorderOffset::text;
      auto d = e->attr("w:display").value_or("");
      s.pgDisplay = d == "firstPage"      ? doc::PageBorderDisplay::firstPage
                    : d == "notFirstPage" ? doc::PageBorderDisplay::notFirstPage
                                          : doc::PageBorderDisplay::allPages;
      s.pgZOrder = e->attr("w:zOrder") == std::optional<std::string_view>("back") ? doc::PageBorderZOrder::back
                                                                                  : doc::PageBorderZOrder::front;
    } else if (n == "w:textDirection") {
      auto v = e->attr("w:val");
      s.textDirection = doc::text_direction_from_ooxml(v.value_or(""));
      s.textDirectionSet = v.has_value();
    } else if (n == "w:footnotePr")
      s.footnotePr = note_pr(*e, true);
    else if (n == "w:endnotePr")
      s.endnotePr = note_pr(*e, true);
  }
  // Margins never exceed the page.
  for (float* m : {&s.marginTop, &s.marginBottom}) *m = std::min(*m, s.pageH);
  for (float* m : {&s.marginLeft, &s.marginRight}) *m = std::min(*m, s.pageW);
  return {std::move(s), std::move(refs)};
}

}  // namespace props

}  // namespace folimo::docx::read
