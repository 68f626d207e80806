#include "layout/display/inline_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace folimo::layout::display {

namespace {

constexpr float kMaxDistance = 1584;
constexpr float kMinSide = 1, kMaxSide = 4000;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
float dist(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxDistance) : 0.0f; }
float size(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

// The object's own size, for drawn kinds.
std::optional<std::pair<float, float>> own_size(const doc::InlineObject& obj) {
  if (auto* i = obj.as<doc::obj::Image>()) return std::pair{i->w, i->h};
  if (auto* g = obj.as<doc::obj::Graphic>()) return std::pair{g->w, g->h};
  if (auto* s = obj.as<doc::obj::Shape>()) return std::pair{s->w, s->h};
  if (auto* g = obj.as<doc::obj::Group>()) return std::pair{g->w, g->h};
  return std::nullopt;
}

}  // namespace

geom::Rect inline_rect(const doc::InlineObject* obj, float x, float baseline, float adv, float obj_h) {
  const doc::Float* f = obj ? obj->float_of() : nullptr;
  auto own = obj ? own_size(*obj) : std::nullopt;
  if (!f || !own) return {fin(x), fin(baseline - obj_h), size(adv), size(obj_h)};
  float l = dist(f->dist), r = dist(f->dist), t = dist(f->distTop), b = dist(f->distBottom);
  geom::Rect rect{fin(x + l), fin(baseline - obj_h + t), size(adv - l - r), size(obj_h - t - b)};
  float rot = std::isfinite(f->rot) ? std::fmod(f->rot, 360.0f) : 0.0f;
  if (rot == 0) return rect;
  float w = std::isfinite(own->first) ? std::clamp(own->first, kMinSide, kMaxSide) : kMinSide;
  float h = std::isfinite(own->second) ? std::clamp(own->second, kMinSide, kMaxSide) : kMinSide;
  float rad = rot * std::numbers::pi_v<float> / 180.0f;
  float den = std::abs(std::cos(rad)) * w + std::abs(std::sin(rad)) * h;
  float k = den > 0 ? rect.w / den : 0.0f;
  if (!std::isfinite(k)) k = 0;
  float sw = w * k, sh = h * k;
  return {fin(rect.x + (rect.w - sw) / 2), fin(rect.y + (rect.h - sh) / 2), size(sw), size(sh)};
}

}  // namespace folimo::layout::display
