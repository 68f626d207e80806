#include "ui/window_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/prefs.h"
#include "ui/json_read.h"

namespace folimo::ui::window_geometry {

using toolkit::Pos2;
using toolkit::Rect;
using toolkit::Vec2;

bool positive_size(float v) { return v > 0 && std::isfinite(v); }
bool usable_coordinate(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

namespace {

bool finite_rect(const Rect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) && std::isfinite(r.max.y);
}

std::optional<Vec2> kept_monitor(std::optional<Vec2> m) {
  if (m && positive_size(m->x) && positive_size(m->y) && m->x <= kMaxWindowSize && m->y <= kMaxWindowSize) return m;
  return std::nullopt;
}

float clamp_width(float w) { return std::clamp(w, kMinWindowWidth, kMaxWindowSize); }
float clamp_height(float h) { return std::clamp(h, kMinWindowHeight, kMaxWindowSize); }

}  // namespace

std::optional<WindowGeometry> track(const std::optional<WindowGeometry>& previous, const toolkit::ViewportInfo& vp,
                                    Vec2 fallback) {
  if (vp.is_minimized() || vp.is_fullscreen()) return previous;
  Vec2 size = vp.inner_rect ? vp.inner_rect->size() : fallback;
  if (!positive_size(size.x) || !positive_size(size.y)) return previous;
  WindowGeometry g;
  if (vp.inner_rect && usable_coordinate(vp.inner_rect->min.x) && usable_coordinate(vp.inner_rect->min.y))
    g.position = Vec2{vp.inner_rect->min.x, vp.inner_rect->min.y};
  g.monitor = kept_monitor(vp.monitor_size);
  g.width = clamp_width(size.x);
  g.height = clamp_height(size.y);
  // A maximised window is remembered with its size but opens normal.
  g.maximized = false;
  return g;
}

std::optional<std::pair<Pos2, Vec2>> fit_on_monitor(const WindowGeometry& g, const toolkit::ViewportInfo& vp) {
  if (g.maximized || vp.is_minimized() || vp.is_maximized() || vp.is_fullscreen()) return std::nullopt;
  if (!vp.monitor_size || !positive_size(vp.monitor_size->x) || !positive_size(vp.monitor_size->y)) return std::nullopt;
  if (!vp.inner_rect || !finite_rect(*vp.inner_rect)) return std::nullopt;
  const Rect inner = *vp.inner_rect;
  const Rect outer = vp.outer_rect && finite_rect(*vp.outer_rect) ? *vp.outer_rect : inner;
  const Vec2 m = *vp.monitor_size;
  const Vec2 o = outer.size();
  const Vec2 i = inner.size();
  const Vec2 f{std::max(o.x - i.x, 0.0f), std::max(o.y - i.y, 0.0f)};
  bool too_big = o.x > m.x - kFitMargin || o.y > m.y - kFitMargin;
  bool needs = g.position ? too_big : too_big || outer.max.x > m.x - kEdgeMargin || outer.max.y > m.y - kEdgeMargin;
  if (!needs) return std::nullopt;
  auto fit = [](float avail, float have, float least) {
    float s = std::isnan(have) ? avail : std::min(avail, have);
    return std::max(s, least);
  };
  Vec2 s{fit(m.x - kFitMargin - f.x, i.x, kMinWindowWidth), fit(m.y - kFitMargin - f.y, i.y, kMinWindowHeight)};
  Pos2 at{std::max((m.x - (f.x + s.x)) / 2, 0.0f), std::max((m.y - (f.y + s.y)) / 2, 0.0f)};
  return std::pair{at, s};
}

std::optional<WindowGeometry> clean(const WindowGeometry& stored) {
  if (!positive_size(stored.width) || !positive_size(stored.height)) return std::nullopt;
  WindowGeometry g;
  g.width = clamp_width(stored.width);
  g.height = clamp_height(stored.height);
  if (stored.position && usable_coordinate(stored.position->x) && usable_coordinate(stored.position->y))
    g.position = stored.position;
  g.monitor = kept_monitor(stored.monitor);
  g.maximized = stored.maximized;
  return g;
}

std::optional<Pos2> recentre(const WindowGeometry& pending, Vec2 monitor) {
  if (!pending.position || pending.maximized || !pending.monitor) return std::nullopt;
  Vec2 d = *pending.monitor - monitor;
  if (std::hypot(d.x, d.y) <= 1) return std::nullopt;
  return Pos2{std::max((monitor.x - pending.width) / 2, 0.0f), std::max((monitor.y - pending.height) / 2, 0.0f)};
}

namespace {

nlohmann::ordered_json pair_json(const std::optional<Vec2>& p) {
  if (!p) return nullptr;
  return nlohmann::ordered_json::array({engine::shortest(p->x), engine::shortest(p->y)});
}

json_read::Status read_pair(std::optional<Vec2>& out, const nlohmann::json& v) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return json_read::Fail(json_read::invalid_type(v, "a tuple of size 2"));
  Vec2 p;
  if (auto r = json_read::read(p.x, v[0]); !r) return r;
  if (auto r = json_read::read(p.y, v[1]); !r) return r;
  out = p;
  return {};
}

using G = WindowGeometry;
using json_read::Field;
constexpr std::array<Field<G>, 5> kFields = {{
    {"position", [](const G& g) { return pair_json(g.position); },
     [](G& g, const nlohmann::json& v) { return read_pair(g.position, v); }},
    {"width", [](const G& g) { return nlohmann::ordered_json(engine::shortest(g.width)); },
     [](G& g, const nlohmann::json& v) { return json_read::read(g.width, v); }},
    {"height", [](const G& g) { return nlohmann::ordered_json(engine::shortest(g.height)); },
     [](G& g, const nlohmann::json& v) { return json_read::read(g.height, v); }},
    {"maximized", [](const G& g) { return nlohmann::ordered_json(g.maximized); },
     [](G& g, const nlohmann::json& v) { return json_read::read(g.maximized, v); }},
    {"monitor", [](const G& g) { return pair_json(g.monitor); },
     [](G& g, const nlohmann::json& v) { return read_pair(g.monitor, v); }},
}};

}  // namespace

nlohmann::ordered_json to_json(const WindowGeometry& g) { return json_read::write_fields(g, kFields); }

std::expected<WindowGeometry, std::string> from_json(const nlohmann::json& v) {
  return json_read::read_fields(v, WindowGeometry{}, kFields, "WindowGeometry");
}

}  // namespace folimo::ui::window_geometry
