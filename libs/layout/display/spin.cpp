#include "layout/display/spin.h"

#include <cmath>
#include <numbers>

namespace folimo::layout::display {

float reduce_deg(float deg) {
  if (!std::isfinite(deg)) return 0;
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  return (r >= 0 && r < 360.0f) ? r : 0.0f;
}

Spin own_spin(const doc::Float& f) { return Spin{reduce_deg(f.rot), f.flipH, f.flipV}; }

Spin compose(const Spin& parent, const Spin& own) {
  bool one_mirror = parent.flip_h != parent.flip_v;
  float r = reduce_deg(parent.deg + (one_mirror ? -own.deg : own.deg));
  return Spin{r, parent.flip_h != own.flip_h, parent.flip_v != own.flip_v};
}

doc::ShapeEffects page_shadow(const doc::ShapeEffects& effects, const Spin& a) {
  doc::ShapeEffects out = effects;
  if (!out.shadow || out.shadow->rotWithShape) return out;
  float rot = reduce_deg(a.deg);
  if (rot == 0 && !a.flip_h && !a.flip_v) return out;
  constexpr double kRad = std::numbers::pi / 180.0;
  double r = rot * kRad;
  double ang = out.shadow->angle * kRad;
  double sx = a.flip_h ? -1 : 1, sy = a.flip_v ? -1 : 1;
  double adj = std::atan2(sy * std::sin(ang - r), sx * std::cos(ang - r)) / kRad;
  out.shadow->angle = reduce_deg(static_cast<float>(adj));
  return out;
}

void spun(const Spin& spin, const Rect& rect, DrawList&& draws, DrawList& out) {
  if (spin.is_identity()) {
    if (out.empty()) {
      out = std::move(draws);
    } else {
      out.insert(out.end(), std::make_move_iterator(draws.begin()), std::make_move_iterator(draws.end()));
    }
    return;
  }
  out.push_back(Draw::Spun{std::move(draws), spin, {rect.x + rect.w / 2, rect.y + rect.h / 2}});
}

}  // namespace folimo::layout::display
