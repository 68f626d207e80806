#include "docx/write/wordart.h"

#include <cmath>

#include "docx/write/props.h"

namespace folimo::docx::write::wordart {

void color(xml::W& w, const doc::Rgb& c, float transparency) {
  float t = std::isfinite(transparency) ? transparency : 0;
  if (t <= 0) {
    w.empty("w14:srgbClr", {{"w14:val", c.hex()}});
    return;
  }
  w.open("w14:srgbClr", {{"w14:val", c.hex()}});
  w.empty("w14:alpha", {{"w14:val", std::to_string(props::scaled(t, 0, 100, 1000))}});
  w.close("w14:srgbClr");
}

std::string angle(float degrees) {
  double d = std::isfinite(degrees) ? std::fmod(static_cast<double>(degrees), 360.0) : 0;
  if (d < 0) d += 360;
  return std::to_string(props::scaled(d * 60000, 0, 21'600'000, 1));
}

void fill_body(xml::W& w, const doc::TextFill& f) {
  if (std::holds_alternative<doc::TextFillNone>(f.v)) {
    w.empty("w14:noFill");
  } else if (const auto* s = std::get_if<doc::TextFillSolid>(&f.v)) {
    w.open("w14:solidFill");
    color(w, s->color, s->transparency);
    w.close("w14:solidFill");
  } else if (const auto* g = std::get_if<doc::TextFillGradient>(&f.v)) {
    w.open("w14:gradFill");
    w.open("w14:gsLst");
    for (const auto& stop : g->stops) {
      float pos = std::isfinite(stop.pos) ? stop.pos : 0;
      w.open("w14:gs", {{"w14:pos", std::to_string(props::scaled(pos, 0, 100, 1000))}});
      color(w, stop.color, stop.transparency);
      w.close("w14:gs");
    }
    w.close("w14:gsLst");
    w.empty("w14:lin", {{"w14:ang", angle(g->angle)}, {"w14:scaled", "0"}});
    w.close("w14:gradFill");
  }
}

}  // namespace folimo::docx::write::wordart
