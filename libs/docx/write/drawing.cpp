#include "docx/write/drawing.h"

#include <algorithm>
#include <cmath>

#include "docx/write/props.h"

namespace folimo::docx::write::story {

std::string emu_in(float v, float lo, float hi) {
  return std::to_string(props::scaled(std::isfinite(v) ? v : 0, lo, hi, 12700));
}

double reduced(float deg) {
  if (!std::isfinite(deg)) return 0;
  double d = std::fmod(static_cast<double>(deg), 360.0);
  if (d < 0) d += 360;
  return d >= 0 && d < 360 ? d : 0;
}

xml::Attrs effect_extent(const doc::Float& f, float w, float h) {
  double a = reduced(f.rot) * 0.017453292;
  double cw = std::isfinite(w) ? std::clamp(w, 0.0f, 4000.0f) : 0;
  double ch = std::isfinite(h) ? std::clamp(h, 0.0f, 4000.0f) : 0;
  double s = std::abs(std::sin(a)), c = std::abs(std::cos(a));
  double dw = cw * c + ch * s - cw, dh = ch * c + cw * s - ch;
  auto side = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1584.0f) : 0.0f; };
  return {{"l", props::emu(static_cast<float>(dw / 2 + side(f.effect[0])))},
          {"t", props::emu(static_cast<float>(dh / 2 + side(f.effect[1])))},
          {"r", props::emu(static_cast<float>(dw / 2 + side(f.effect[2])))},
          {"b", props::emu(static_cast<float>(dh / 2 + side(f.effect[3])))}};
}

namespace {

void color_el(xml::W& w, const doc::Rgb& c, float transparency) {
  float t = std::isfinite(transparency) ? transparency : 0;
  w.open("a:srgbClr", {{"val", c.hex()}});
  w.empty("a:alpha", {{"val", std::to_string(props::scaled(100 - std::clamp(t, 0.0f, 100.0f), 0, 100, 1000))}});
  w.close("a:srgbClr");
}

}  // namespace

xml::Attrs spin_attrs(const Spin& s) {
  xml::Attrs a;
  if (std::isfinite(s.rot)) {
    int64_t rot = static_cast<int64_t>(std::round(reduced(s.rot) * 60000)) % 21'600'000;
    if (rot != 0) a.emplace_back("rot", std::to_string(rot));
  }
  if (s.flipH) a.emplace_back("flipH", "1");
  if (s.flipV) a.emplace_back("flipV", "1");
  return a;
}

void xfrm(xml::W& w, const Spin& s, float x, float y, float width, float height) {
  w.open("a:xfrm", spin_attrs(s));
  w.empty("a:off", {{"x", emu_in(x, -14400, 14400)}, {"y", emu_in(y, -14400, 14400)}});
  w.empty("a:ext", {{"cx", emu_in(width, 0, 14400)}, {"cy", emu_in(height, 0, 14400)}});
  w.close("a:xfrm");
}

void xfrm_spin_only(xml::W& w, const Spin& s) { w.empty("a:xfrm", spin_attrs(s)); }

void nv_props(xml::W& w, std::string_view element, std::string_view id, std::string_view name, std::string_view descr,
              const doc::AltText& alt, bool hidden) {
  xml::Attrs a{{"id", std::string(id)}, {"name", std::string(name)}};
  if (descr.empty() || descr != alt.title) a.emplace_back("descr", std::string(descr));
  if (!alt.title.empty()) a.emplace_back("title", alt.title);
  if (hidden) a.emplace_back("hidden", "1");
  if (!alt.decorative) {
    w.empty(element, a);
    return;
  }
  w.open(element, a);
  w.raw(
      "<a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative "
      "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst>");
  w.close(element);
}

void solid_fill(xml::W& w, const std::optional<doc::Rgb>& c) {
  if (!c) {
    w.empty("a:noFill");
    return;
  }
  w.open("a:solidFill");
  w.empty("a:srgbClr", {{"val", c->hex()}});
  w.close("a:solidFill");
}

void effect_list(xml::W& w, const doc::ShapeEffects& raw) {
  const doc::ShapeEffects fx = raw.sanitized();
  if (!fx.glow && !fx.shadow && !fx.softEdge) return;
  w.open("a:effectLst");
  if (fx.glow) {
    // Radii and distances are never negative in the schema.
    w.open("a:glow", {{"rad", emu_in(fx.glow->size, 0, 14400)}});
    color_el(w, fx.glow->color, fx.glow->transparency);
    w.close("a:glow");
  }
  if (fx.shadow) {
    const auto& s = *fx.shadow;
    double dir = reduced(s.angle);
    float dist = std::isfinite(s.distance) ? std::clamp(s.distance, 0.0f, 200.0f) : 0;
    double rad = dir * M_PI / 180;
    double dx = std::cos(rad) * dist, dy = std::sin(rad) * dist;
    auto side = [](double v, std::string_view pos, std::string_view neg, std::string_view mid) {
      return std::string(v > 0.01 ? pos : v < -0.01 ? neg : mid);
    };
    std::string algn = std::abs(dy) <= 0.01 ? side(dx, "l", "r", "ctr")
                       : dy < -0.01         ? side(dx, "bl", "br", "b")
                                            : side(dx, "tl", "tr", "t");
    w.open("a:outerShdw", {{"blurRad", emu_in(s.blur, 0, 14400)},
                           {"dist", emu_in(s.distance, 0, 14400)},
                           {"dir", std::to_string(props::scaled(dir * 60000, 0, 21'599'999, 1))},
                           {"algn", algn},
                           {"rotWithShape", s.rotWithShape ? "1" : "0"}});
    color_el(w, s.color, s.transparency);
    w.close("a:outerShdw");
  }
  if (fx.softEdge) w.empty("a:softEdge", {{"rad", emu_in(*fx.softEdge, 0, 14400)}});
  w.close("a:effectLst");
}

void cust_geom(xml::W& w, const doc::Freeform& f, float width, float height) {
  w.raw("<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>");
  float bw = f.w > 0 ? f.w : std::max(width, 0.0f);
  float bh = f.h > 0 ? f.h : std::max(height, 0.0f);
  std::string pw = emu_in(std::min(bw, 14400.0f), -14400, 14400);
  std::string ph = emu_in(std::min(bh, 14400.0f), -14400, 14400);
  for (size_t i = 0; i < f.paths.size() && i < doc::kMaxFreePaths; ++i) {
    const auto& path = f.paths[i];
    xml::Attrs a{{"w", pw}, {"h", ph}};
    if (f.ink || !path.closed) a.emplace_back("fill", "none");
    w.open("a:path", a);
    size_t n = std::min(path.pts.size(), doc::kMaxFreePoints);
    auto pt = [&](std::string_view el, const doc::FPoint& p) {
      w.open(el);
      w.empty("a:pt", {{"x", emu_in(p.first, -14400, 14400)}, {"y", emu_in(p.second, -14400, 14400)}});
      w.close(el);
    };
    for (size_t k = 0; k < n; ++k) pt(k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
    if (n == 1) pt("a:lnTo", path.pts[0]);
    if (path.closed) w.empty("a:close");
    w.close("a:path");
  }
  w.raw("</a:pathLst></a:custGeom>");
}

void text_warp(xml::W& w, const doc::TextWarp& warp) {
  w.open("a:prstTxWarp", {{"prst", warp.preset}});
  if (warp.adj.empty()) {
    w.empty("a:avLst");
  } else {
    w.open("a:avLst");
    for (const auto& [name, v] : warp.adj) w.empty("a:gd", {{"name", name}, {"fmla", "val " + std::to_string(v)}});
    w.close("a:avLst");
  }
  w.close("a:prstTxWarp");
}

std::string shape_name(doc::ShapeKind kind, const doc::Freeform* f, std::string_view label) {
  if (kind == doc::ShapeKind::freeform && f && f->ink) {
    static constexpr std::string_view kTools[] = {"Pen", "Pencil", "Highlighter"};
    std::string out = "Ink " + std::string(kTools[static_cast<size_t>(*f->ink)]) + " " + std::string(label);
    if (f->order) out += " #" + std::to_string(*f->order);
    return out;
  }
  return "Shape " + std::string(label);
}

}  // namespace folimo::docx::write::story
