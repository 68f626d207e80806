#include "doc/freeform.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

namespace {
constexpr float kLimit = 1000000;
float scale_of(float frame, float own) {
  float s = own > 0 ? frame / own : 1;
  return std::isfinite(s) ? s : 1;
}
}  // namespace

std::optional<InkTool> ink_tool_parse(std::string_view name) {
  for (const auto& [v, t] : EnumText<InkTool>::items)
    if (base::eq_ignore_ascii_case(name, t)) return v;
  return std::nullopt;
}

Freeform Freeform::make_ink(InkTool tool, std::vector<FPoint> pts, float w, float h) {
  Freeform f;
  f.w = w;
  f.h = h;
  f.paths.push_back({std::move(pts), false});
  f.alpha = tool == InkTool::pen ? 1.0f : tool == InkTool::pencil ? 0.85f : 0.5f;
  f.ink = tool;
  return std::move(f).sanitized();
}

Freeform Freeform::sanitized() && {
  auto ext = [](float v) {
    if (!std::isfinite(v)) return 0.0f;
    v = std::clamp(v, -kLimit, kLimit);
    return v > 0 ? v : 0.0f;
  };
  w = ext(w);
  h = ext(h);
  if (!std::isfinite(alpha) || alpha > 1) alpha = 1;
  if (alpha < 0) alpha = 0;
  if (paths.size() > kMaxFreePaths) paths.resize(kMaxFreePaths);
  for (auto& p : paths) {
    std::erase_if(p.pts, [](const FPoint& q) { return !std::isfinite(q.first) || !std::isfinite(q.second); });
    if (p.pts.size() > kMaxFreePoints) p.pts.resize(kMaxFreePoints);
    for (auto& q : p.pts) {
      q.first = std::clamp(q.first, -kLimit, kLimit);
      q.second = std::clamp(q.second, -kLimit, kLimit);
    }
  }
  std::erase_if(paths, [](const FreePath& p) { return p.pts.empty(); });
  return std::move(*this);
}

std::vector<std::pair<std::vector<FPoint>, bool>> Freeform::placed(float x, float y, float fw, float fh) const {
  float sx = scale_of(fw, w), sy = scale_of(fh, h);
  std::vector<std::pair<std::vector<FPoint>, bool>> out;
  for (size_t i = 0; i < paths.size() && i < kMaxFreePaths; ++i) {
    std::vector<FPoint> pts;
    const auto& src = paths[i].pts;
    for (size_t k = 0; k < src.size() && k < kMaxFreePoints; ++k)
      pts.emplace_back(x + src[k].first * sx, y + src[k].second * sy);
    out.emplace_back(std::move(pts), paths[i].closed);
  }
  return out;
}

std::optional<float> Freeform::distance(float x, float y, float fw, float fh, float px, float py) const {
  std::optional<float> best;
  auto seg = [&](FPoint a, FPoint b) {
    float vx = b.first - a.first, vy = b.second - a.second;
    float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? std::clamp(((px - a.first) * vx + (py - a.second) * vy) / len2, 0.0f, 1.0f) : 0.0f;
    float d = std::hypot(px - (a.first + t * vx), py - (a.second + t * vy));
    if (std::isfinite(d) && (!best || d < *best)) best = d;
  };
  for (const auto& [pts, closed] : placed(x, y, fw, fh)) {
    if (pts.size() == 1) seg(pts[0], pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) seg(pts[i], pts[i + 1]);
    if (closed && pts.size() >= 3) seg(pts.back(), pts.front());
  }
  return best;
}

}  // namespace folimo::doc
